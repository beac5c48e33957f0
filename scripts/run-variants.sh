#!/usr/bin/env bash
# The build variants besides the default one: host interface versions 10 to 13, each with all the
# languages of its version (10: en, ge, fr, sp, it, ko, sc, tc; 11 to 13: en, ge, fr, sp, it, ko),
# 26 plug-ins with their resource libraries and description files. For each version it builds the
# tests of what differs between versions and languages and runs them: the plug-ins as the host loads
# them, the working settings file's name and folder, the help file and topic, the file dialogs'
# filters (variants), every language's texts and dialog pictures (languages), the plug-in shell
# (model), the host end to end with the golden printer data (integration) and the host library
# stand-ins. The default variant (version 14) is built and tested whole by run-tests.sh, which runs
# this script after it.
#
# The variants are built lean, for a check rather than for shipping: -O1 without debug information,
# and through ccache, so that what does not depend on the version is compiled once for all four.
# Give versions as arguments to run only those (e.g. `run-variants.sh 10`). A failure stops the
# script with a non-zero status and names the variant on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

[ "${ZERNA_SETUP_DONE:-0}" = 1 ] || bash scripts/setup.sh
jobs=$(nproc)

versions=("$@")
[ ${#versions[@]} -gt 0 ] || versions=(10 11 12 13)

# The test programs of those labels (a program missing here shows up as a test that was not run).
targets=(variant_tests languages_tests model_errors_tests model_startup_tests model_plotter_tests
         plugin_model_integration_tests plothost_files_tests plothost_plot_tests plothost_golden_tests
         plothost_error_tests plothost_cli_tests plothost_missing_module_tests
         plotcfg_tests vorla_tests pm_tests hcreg_tests)
labels='^(variants|languages|model|integration|plotcfg|vorla|pm|hcreg)$'

lean=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG")
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$root/build/ccache} CCACHE_BASEDIR=$root
  lean+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

stage=""
trap 'status=$?; if [ $status -ne 0 ] && [ -n "$stage" ]; then echo "=== FAILED: $stage"; fi' EXIT

summary=build/variants-summary.txt
mkdir -p build
: > "$summary"
for version in "${versions[@]}"; do
  case "$version" in 10|11|12|13) ;; *) echo "run-variants.sh: no variant '$version' (10 to 13)" >&2; exit 2 ;; esac
  preset="v${version}"
  stage="variant v${version} (host interface version ${version}): configure and build"
  echo "=== ${preset}: configure and build (host interface version ${version}, lean)"
  cmake --preset "$preset" "${lean[@]}" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target "${targets[@]}"
  plugins=$(find "build/${preset}/plugins" -maxdepth 1 -name '*.vdi' | wc -l)
  stage="variant v${version} (host interface version ${version}): tests"
  echo "=== ${preset}: tests"
  ctest --preset "$preset" -j "$jobs" -L "$labels" 2>&1 | tee "build/${preset}/ctest.log"
  count=$(grep -o 'tests failed out of [0-9]*' "build/${preset}/ctest.log" | grep -o '[0-9]*$')
  echo "${preset}: ${count} tests passed, ${plugins} plug-ins" >> "$summary"
done
stage=""
echo "=== every variant passed"
cat "$summary"

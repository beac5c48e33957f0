#!/usr/bin/env bash
# Every build variant besides the default one: host interface versions 10 to 13, each with all the
# languages of its version (10: en, ge, fr, sp, it, ko, sc, tc; 11 to 13: en, ge, fr, sp, it, ko),
# with the presets v10 to v13. Each builds every plug-in and resource library of its version and the
# tests of what differs between versions and languages: the plug-ins as the host loads them
# (variants), every language's texts and dialog pictures (languages), the plug-in shell (model), the
# host end to end with the golden printer data (integration) and the host library stand-ins. The
# default variant (version 14) is built and tested whole by run-tests.sh. Any failure ends the
# script with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)

# The test programs of those labels (a program missing here shows up as a test that was not run).
targets=(variant_tests languages_tests model_errors_tests model_startup_tests model_plotter_tests
         plugin_model_integration_tests plothost_files_tests plothost_plot_tests plothost_golden_tests
         plothost_error_tests plothost_cli_tests plothost_missing_module_tests
         plotcfg_tests vorla_tests pm_tests hcreg_tests)
labels='^(variants|languages|model|integration|plotcfg|vorla|pm|hcreg)$'

for version in 10 11 12 13; do
  preset="v${version}"
  echo "=== ${preset}: configure and build (host interface version ${version})"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" --target "${targets[@]}"
  echo "=== ${preset}: tests"
  ctest --preset "$preset" -j "$jobs" -L "$labels"
done
echo "=== every variant passed"

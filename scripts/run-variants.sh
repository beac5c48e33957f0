#!/usr/bin/env bash
# The build variants besides the default one: host interface versions 10 to 13, each with all the
# languages of its version (10: en, ge, fr, sp, it, ko, sc, tc; 11 to 13: en, ge, fr, sp, it, ko),
# 26 plug-ins with their resource libraries and description files. For each version it builds
# everything the build registers and runs all its tests; a test program that the build registers
# but does not build, or a number of plug-ins other than the version's, fails the version. The
# default variant (version 14) is built and tested whole by run-tests.sh, which runs this script
# after it.
#
# The variants are built lean (scripts/stage.sh): -O1 without debug information, through ccache, so
# that what does not depend on the version is compiled once for all of them and version 14.
# Give versions as arguments to run only those (e.g. `run-variants.sh 10`). A failure stops the
# script with a non-zero status and names the variant on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh

[ "${ZERNA_SETUP_DONE:-0}" = 1 ] || bash scripts/setup.sh
jobs=$(nproc)

versions=("$@")
[ ${#versions[@]} -gt 0 ] || versions=(10 11 12 13)

# Test programs left out of versions 10 to 13 (not registered there; version 14 runs them): neither
# their code nor a library they link reads the host interface version. Every other program runs in
# every version.
left_out=(
  zwin_kernel_tests zwin_ui_tests                # the Win32 stand-in (platform/win)
  mfc_app_tests mfc_ui_tests                     # the class library over the Win32 stand-in
  zrc_parser_tests                               # the resource compiler; the version blocks it makes are read through the plug-ins
  ovaq_tests ovaq_page_image_replay              # the imaging library
  output_module_tests output_row_coder_tests     # the output module stand-in
  printer_stream_tests printer_stream_fuzz_replay  # the printer stream decoder, over the output module stand-in
  colorpicker_tests                              # the colour picker module (its resource script reads no version)
)

stage=""
trap 'status=$?; if [ $status -ne 0 ] && [ -n "$stage" ]; then echo "=== FAILED: $stage"; fi' EXIT

summary=build/variants-summary.txt
mkdir -p build
: > "$summary"
for version in "${versions[@]}"; do
  case "$version" in
    10) languages="en;ge;fr;sp;it;ko;sc;tc" plugins=8 ;;
    11|12|13) languages="en;ge;fr;sp;it;ko" plugins=6 ;;
    *) echo "run-variants.sh: no variant '$version' (10 to 13)" >&2; exit 2 ;;
  esac
  preset="v${version}"
  stage="variant v${version} (host interface version ${version}): configure and build"
  echo "=== ${preset}: configure and build (host interface version ${version}, lean)"
  stage_build "$preset" "${lean[@]}" "-DZERNA_LANGUAGES=${languages}" \
    "-DZERNA_TESTS_LEFT_OUT=$(IFS=';'; echo "${left_out[*]}")"
  stage_check_built "$preset"
  stage_check_plugins "$preset" "$plugins"
  stage="variant v${version} (host interface version ${version}): tests"
  echo "=== ${preset}: tests"
  stage_test "$preset" "$preset" "$summary" "$plugins"
done
stage=""
echo "=== every variant passed"
cat "$summary"

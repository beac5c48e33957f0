#!/usr/bin/env bash
# The layout of the C++ changed since the formatting check began (scripts/check-format.sh), then
# every test of every build variant: the default variant (host interface version 14, its six
# languages) built and tested whole; versions 10 to 13 (scripts/run-variants.sh), the tests of what
# differs between versions and languages; then version 14 again, whole, with AddressSanitizer and
# UndefinedBehaviorSanitizer. Any failure ends the script with a non-zero status and names the
# variant (or the check) on its last line.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
export ZERNA_SETUP_DONE=1
jobs=$(nproc)

stage=""
trap 'status=$?; if [ $status -ne 0 ] && [ -n "$stage" ]; then echo "=== FAILED: $stage"; fi' EXIT

stage="formatting of the changed C++ lines (scripts/check-format.sh)"
bash scripts/check-format.sh

counts=()
run_preset() {
  local preset=$1
  stage="variant v14 (preset ${preset}): configure and build"
  echo "=== ${preset}: configure and build"
  cmake --preset "$preset" -DZERNA_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  stage="variant v14 (preset ${preset}): tests"
  echo "=== ${preset}: tests"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --preset "$preset" -j "$jobs" 2>&1 | tee "build/${preset}/ctest.log"
  counts+=("v14 ${preset}: $(grep -o 'tests failed out of [0-9]*' "build/${preset}/ctest.log" | grep -o '[0-9]*$') tests passed, $(find "build/${preset}/plugins" -maxdepth 1 -name '*.vdi' | wc -l) plug-ins")
}

# The sanitizer pass last: it is the slowest, and a fault of one version shows sooner.
run_preset default
stage=""  # the variants name themselves when they fail
bash scripts/run-variants.sh
run_preset sanitize

echo "=== all tests passed"
printf '%s\n' "${counts[@]}"
cat build/variants-summary.txt

#!/usr/bin/env bash
# The layout of the C++ changed since the formatting check began (scripts/check-format.sh), then
# every test of every build variant: the default variant (host interface version 14, its six
# languages) built and tested whole; versions 10 to 13 (scripts/run-variants.sh), every test program
# whose code depends on the version; then version 14 again, whole, with AddressSanitizer and
# UndefinedBehaviorSanitizer. Every stage is built lean (scripts/stage.sh). Each stage also fails
# when a test program it registers is not built, when the build makes another number of plug-ins
# than its version's, or when a test fails or cannot run; skipped tests are counted and named apart.
# Any failure ends the script with a non-zero status and names the variant (or the check) on its
# last line.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh

bash scripts/setup.sh
export ZERNA_SETUP_DONE=1
jobs=$(nproc)

stage=""
trap 'status=$?; if [ $status -ne 0 ] && [ -n "$stage" ]; then echo "=== FAILED: $stage"; fi' EXIT

stage="formatting of the changed C++ lines (scripts/check-format.sh)"
bash scripts/check-format.sh

# Version 14: its six languages, every test program registered (none left out).
summary=build/tests-summary.txt
mkdir -p build
: > "$summary"
run_preset() {
  local preset=$1
  shift
  stage="variant v14 (preset ${preset}): configure and build"
  echo "=== ${preset}: configure and build (lean)"
  stage_build "$preset" "$@" -DZERNA_WERROR=ON -DZERNA_HOST_VERSION=14 "-DZERNA_LANGUAGES=en;ge;fr;sp;it;ko" \
    -DZERNA_TESTS_LEFT_OUT=
  stage_check_built "$preset"
  stage_check_plugins "$preset" 6
  stage="variant v14 (preset ${preset}): tests"
  echo "=== ${preset}: tests"
  stage_test "$preset" "v14 ${preset}" "$summary" 6
}

# The sanitizer pass last: it is the slowest, and a fault of one version shows sooner.
run_preset default "${lean[@]}"
stage=""  # the variants name themselves when they fail
bash scripts/run-variants.sh
run_preset sanitize "${lean_sanitize[@]}"

echo "=== all tests passed"
cat "$summary" build/variants-summary.txt

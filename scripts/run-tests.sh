#!/usr/bin/env bash
# Every test: a normal build and its tests, then the same tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer. Any failure ends the script with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)

for preset in default sanitize; do
  echo "=== ${preset}: configure and build"
  cmake --preset "$preset" -DZERNA_WERROR=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== ${preset}: tests"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --preset "$preset" -j "$jobs"
done
echo "=== all tests passed"

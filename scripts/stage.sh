# One build variant's stage, as run-tests.sh and run-variants.sh run each (sourced by both): configure
# and build everything the build registers, check that every registered test program was built and
# that the build made the plug-ins it should, then run all its tests. Each step returns non-zero with
# a message naming what is wrong; the callers stop there.

# The flags every stage builds with, for a check rather than for shipping: -O1 without debug
# information (the sanitizer stage keeps line tables for its reports), through ccache, so that what
# does not depend on the host interface version is compiled once for all the stages that share
# these flags.
lean=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O1 -DNDEBUG")
lean_sanitize=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1)
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$PWD/build/ccache} CCACHE_BASEDIR=$PWD
  lean+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

# stage_build <preset> <cache values...>: the cache values are passed every time, so none that a
# reused build folder keeps survives.
stage_build() {
  local preset=$1
  shift
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
}

# stage_check_built <preset>: a test program that the build registers but did not build shows in
# CTest's list as <program>_NOT_BUILT.
stage_check_built() {
  local preset=$1 listing missing
  listing=$(ctest --preset "$preset" -N 2>&1) || { echo "$listing" >&2; return 1; }
  missing=$(sed -n 's/^ *Test *#[0-9]*: \(.*\)_NOT_BUILT$/\1/p' <<<"$listing" | sort -u)
  if [ -n "$missing" ]; then
    echo "${preset}: test programs registered but not built:" $missing >&2
    return 1
  fi
}

# stage_check_plugins <preset> <count>: the plug-ins the build itself makes (the outputs of its build
# graph in plugins/, not whatever lies in that folder), each present.
stage_check_plugins() {
  local preset=$1 expected=$2 ninja file
  local -a made
  ninja=$(sed -n 's/^CMAKE_MAKE_PROGRAM:[A-Z]*=//p' "build/${preset}/CMakeCache.txt")
  mapfile -t made < <("$ninja" -C "build/${preset}" -t targets all | sed -n 's|^\(plugins/[^/:]*\.vdi\): .*|\1|p')
  for file in "${made[@]}"; do
    [ -f "build/${preset}/${file}" ] || { echo "${preset}: ${file} was not built" >&2; return 1; }
  done
  if [ ${#made[@]} -ne "$expected" ]; then
    echo "${preset}: the build makes ${#made[@]} plug-ins, not ${expected}: ${made[*]#plugins/}" >&2
    return 1
  fi
}

# stage_test <preset> <name> <summary file> <plug-ins>: every test of the build; a failed test or one
# that could not run fails it. Appends to the summary the tests passed and, apart, each skipped one.
stage_test() {
  local preset=$1 name=$2 summary=$3 plugins=$4 log total
  local -a skipped
  log=build/${preset}/ctest.log
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log"
  total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$log")
  if [ -z "$total" ] || [ "$total" -eq 0 ]; then
    echo "${preset}: no tests ran" >&2
    return 1
  fi
  # CTest lists the tests that did not run and why; a failed or not-run one has already failed it.
  # A parameterised test's name carries its parameter's bytes after "  # GetParam() = ".
  mapfile -t skipped < <(sed -n -e 's/  # GetParam() = .* (/ (/' \
                                -e 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' \
                                -e 's/^[[:space:]]*[0-9]* - \(.*\) (Disabled)$/\1 (disabled)/p' "$log")
  echo "${name}: $((total - ${#skipped[@]})) tests passed, ${#skipped[@]} skipped, ${plugins} plug-ins" >> "$summary"
  local test
  for test in "${skipped[@]}"; do
    echo "  skipped: ${test}" >> "$summary"
  done
}

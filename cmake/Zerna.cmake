# Project-wide helpers: warnings for our own code, test registration, output folders.
include_guard(GLOBAL)

# Warnings for the project's own code (stand-ins included); third-party code is not compiled here.
# They are errors where the warnings are known (the presets, CI): a user's compiler may warn where
# ours does not, and that must not stop a build.
option(ZERNA_WERROR "Treat compiler warnings as errors (the presets and CI turn it on)" OFF)
function(zerna_target_defaults tgt)
  target_compile_features(${tgt} PUBLIC cxx_std_20)
  # -Wundef: a build constant left undefined in an #if must not quietly read as 0.
  target_compile_options(${tgt} PRIVATE -Wall -Wextra -Wundef $<$<BOOL:${ZERNA_WERROR}>:-Werror>)
  target_include_directories(${tgt} PRIVATE ${ZERNA_GENERATED_DIR})
endfunction()

# A module loaded at run time links with every symbol it uses resolved (--no-undefined), except
# where clang instruments it (sanitizers, fuzzing): clang links its runtimes into executables only,
# and the executable that loads the module provides them.
function(zerna_resolve_all_symbols tgt)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND (ZERNA_SANITIZE OR ZERNA_FUZZ_ENGINE))
    return()
  endif()
  target_link_options(${tgt} PRIVATE -Wl,--no-undefined)
endfunction()

# A host library stand-in: a shared library in lib/ with default visibility.
function(zerna_host_library tgt)
  cmake_parse_arguments(A "" "OUTPUT_NAME" "SOURCES;PUBLIC_INCLUDE;LIBS" ${ARGN})
  add_library(${tgt} SHARED ${A_SOURCES})
  zerna_target_defaults(${tgt})
  if(A_OUTPUT_NAME)
    set_target_properties(${tgt} PROPERTIES OUTPUT_NAME ${A_OUTPUT_NAME})
  endif()
  if(A_PUBLIC_INCLUDE)
    target_include_directories(${tgt} PUBLIC ${A_PUBLIC_INCLUDE})
  endif()
  if(A_LIBS)
    target_link_libraries(${tgt} PUBLIC ${A_LIBS})
  endif()
endfunction()

# Test programs this build leaves out: defined, so that what the CMakeLists say of them still holds,
# but neither built by default nor registered with CTest. The builds of versions 10 to 13
# (scripts/run-variants.sh) leave out the programs that do not depend on the host interface version.
set(ZERNA_TESTS_LEFT_OUT "" CACHE STRING "Test programs not to build or register (list of program names)")
function(zerna_test_executable name)
  if(name IN_LIST ZERNA_TESTS_LEFT_OUT)
    add_executable(${name} EXCLUDE_FROM_ALL ${ARGN})
    set_property(GLOBAL APPEND PROPERTY ZERNA_TESTS_LEFT_OUT_FOUND ${name})
  else()
    add_executable(${name} ${ARGN})
  endif()
endfunction()
# A name in the list that no program has is a mistake (a program renamed or gone), not a choice.
function(zerna_check_tests_left_out)
  if(NOT ZERNA_TESTS)
    return()
  endif()
  get_property(found GLOBAL PROPERTY ZERNA_TESTS_LEFT_OUT_FOUND)
  foreach(name IN LISTS ZERNA_TESTS_LEFT_OUT)
    if(NOT name IN_LIST found)
      message(FATAL_ERROR "ZERNA_TESTS_LEFT_OUT: '${name}' is not a test program of this build")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zerna_check_tests_left_out)

# A GoogleTest program; each test case becomes a CTest test.
function(zerna_add_gtest name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  zerna_test_executable(${name} ${A_SOURCES})
  zerna_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  if(name IN_LIST ZERNA_TESTS_LEFT_OUT)
    return()
  endif()
  set(properties LABELS "${A_LABELS}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       PROPERTIES ${properties})
endfunction()

# A Google Benchmark program (built with ZERNA_BENCHMARKS, never run as a test).
function(zerna_add_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ZERNA_BENCHMARKS)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  zerna_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endfunction()

# A fuzz target (a source defining LLVMFuzzerTestOneInput). Built as a replay program that CTest
# runs over the seed corpus; with clang, ZERNA_FUZZ_ENGINE=ON also builds a libFuzzer binary.
option(ZERNA_FUZZ_ENGINE "Also build libFuzzer binaries of the fuzz targets (clang only)" OFF)
# The fuzzer steers by coverage: every library the targets reach is instrumented, not only the targets.
if(ZERNA_FUZZ_ENGINE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
function(zerna_add_fuzz name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  set(replay ${name}_replay)
  zerna_test_executable(${replay} ${A_SOURCES} ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
  zerna_target_defaults(${replay})
  target_link_libraries(${replay} PRIVATE ${A_LIBS})
  if(ZERNA_TESTS AND A_CORPUS AND NOT replay IN_LIST ZERNA_TESTS_LEFT_OUT)
    add_test(NAME fuzz.${name} COMMAND ${name}_replay ${A_CORPUS})
    set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz)
  endif()
  if(ZERNA_FUZZ_ENGINE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_executable(${name} ${A_SOURCES})
    zerna_target_defaults(${name})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  endif()
endfunction()

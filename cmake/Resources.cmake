# zerna_add_resources(<target> <script.rc> [DEFINES NAME=VALUE ...] [INCLUDE_DIRS dir ...]
#                     [REFERENCE english.rc] [DIALOG_SIZES ID=CXxCY ...])
#
# Compiles a resource script with zrc at build time and adds the generated source to <target>, so
# the module carries the resources (docs/resources.md). The script is rebuilt when it, a file it
# includes or a bitmap it names changes (zrc writes the dependency file).
# Every script sees these definitions: ZERNA_HOST_VERSION (the build's host interface version) and
# ZERNA_MODULE_FILE_NAME (the target's file name, a quoted text); #include finds files beside the
# script, in res/ and in the platform's headers (<win/styles.h>, <win/version.h>).
# REFERENCE and DIALOG_SIZES make zrc check a translated script against the English one and the
# dialog sizes its language must have; a script that fails fails the build.
include_guard(GLOBAL)


function(zerna_add_resources tgt script)
  cmake_parse_arguments(A "" "REFERENCE" "DEFINES;INCLUDE_DIRS;DIALOG_SIZES" ${ARGN})
  get_filename_component(root ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/.. ABSOLUTE)
  get_filename_component(script_abs ${script} ABSOLUTE)
  get_filename_component(script_name ${script} NAME_WE)
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/zrc/${tgt})
  set(out ${out_dir}/${script_name}_rc.cpp)
  set(dep ${out_dir}/${script_name}_rc.d)

  set(args -I ${root}/res -I ${root}/platform/win/include)
  foreach(dir IN LISTS A_INCLUDE_DIRS)
    list(APPEND args -I ${dir})
  endforeach()
  list(APPEND args -DZERNA_HOST_VERSION=${ZERNA_HOST_VERSION}
                   "-DZERNA_MODULE_FILE_NAME=\"$<TARGET_FILE_NAME:${tgt}>\"")
  foreach(def IN LISTS A_DEFINES)
    list(APPEND args -D${def})
  endforeach()

  if(A_REFERENCE)
    list(APPEND args --reference ${A_REFERENCE})
  endif()
  foreach(size IN LISTS A_DIALOG_SIZES)
    list(APPEND args --dialog-size ${size})
  endforeach()

  file(MAKE_DIRECTORY ${out_dir})
  add_custom_command(
    OUTPUT ${out}
    COMMAND zrc ${args} --depfile ${dep} -o ${out} ${script_abs}
    MAIN_DEPENDENCY ${script_abs}
    DEPENDS zrc
    DEPFILE ${dep}
    COMMENT "Compiling resources ${script_name}.rc for ${tgt}"
    VERBATIM)
  target_sources(${tgt} PRIVATE ${out})
endfunction()

# The plug-in: its code (model/, device/, properties/) in one static library that unit tests link
# directly, and per language the .vdi module and its resource library.
include_guard(GLOBAL)

file(GLOB ZERNA_CODE_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/model/*.cpp ${CMAKE_SOURCE_DIR}/device/*.cpp ${CMAKE_SOURCE_DIR}/properties/*.cpp)
if(NOT ZERNA_CODE_SOURCES)
  return()
endif()

add_library(zerna_code STATIC ${ZERNA_CODE_SOURCES})
zerna_target_defaults(zerna_code)
target_include_directories(zerna_code PUBLIC ${CMAKE_SOURCE_DIR} ${ZERNA_GENERATED_DIR})
# The plug-in exports only what the host looks up; everything else stays inside the module.
target_compile_options(zerna_code PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
foreach(lib zwin mfc plotcfg vorla pm hcreg ovaq colorpicker_contract zerna_output_interface)
  if(TARGET ${lib})
    target_link_libraries(zerna_code PUBLIC ${lib})
  endif()
endforeach()

# The colour picker that the dialog loads by file name is built into bin/ with the plug-in's code,
# so plothost and every test program find it beside themselves.
if(TARGET colorpicker)
  add_dependencies(zerna_code colorpicker)
endif()

include(Resources OPTIONAL RESULT_VARIABLE ZERNA_HAVE_RESOURCES)

# Unit tests of the plug-in's code, one program (or a few) per subsystem folder.
if(ZERNA_TESTS)
  foreach(dir model device properties)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/tests/CMakeLists.txt)
      add_subdirectory(${CMAKE_SOURCE_DIR}/${dir}/tests ${CMAKE_BINARY_DIR}/${dir}/tests)
    endif()
  endforeach()
endif()

foreach(lang IN LISTS ZERNA_LANGUAGES)
  set(base ZERNA_QZ46X86X_${lang}18_64_${ZERNA_HOST_VERSION})
  set(langdir ${CMAKE_SOURCE_DIR}/res/${lang})

  # Texts of the build's language that the code uses directly.
  file(GLOB texts CONFIGURE_DEPENDS ${langdir}/*.cpp)
  if(texts)
    add_library(zerna_texts_${lang} STATIC ${texts})
    zerna_target_defaults(zerna_texts_${lang})
    target_compile_options(zerna_texts_${lang} PRIVATE -fvisibility=hidden -fvisibility-inlines-hidden)
    target_link_libraries(zerna_texts_${lang} PUBLIC zerna_code)
  endif()

  add_library(zerna_plugin_${lang} MODULE ${CMAKE_SOURCE_DIR}/model/plugin_entry.cc)
  zerna_target_defaults(zerna_plugin_${lang})
  target_compile_options(zerna_plugin_${lang} PRIVATE -fvisibility=hidden)
  target_compile_definitions(zerna_plugin_${lang} PRIVATE ZERNA_PLUGIN_FILE_NAME=L"${base}.vdi")
  target_link_libraries(zerna_plugin_${lang} PRIVATE -Wl,--whole-archive zerna_code
                        $<$<TARGET_EXISTS:zerna_texts_${lang}>:zerna_texts_${lang}> -Wl,--no-whole-archive)
  zerna_resolve_all_symbols(zerna_plugin_${lang})
  target_link_options(zerna_plugin_${lang} PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/model/plugin_exports.map)
  set_property(TARGET zerna_plugin_${lang} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/model/plugin_exports.map)
  set_target_properties(zerna_plugin_${lang} PROPERTIES
    PREFIX "" OUTPUT_NAME ${base} SUFFIX ".vdi"
    LIBRARY_OUTPUT_DIRECTORY ${ZERNA_PLUGIN_DIR})
  set_property(GLOBAL APPEND PROPERTY ZERNA_PLUGIN_TARGETS zerna_plugin_${lang})

  if(ZERNA_HAVE_RESOURCES)
    # Every language keeps the English templates' controls and strings, at its own dialog sizes.
    zerna_language_dialog_sizes(${lang} sizes)
    set(check_plugin DIALOG_SIZES ${sizes})
    set(check_resdll DIALOG_SIZES 112=287x91 116=287x91 117=287x91)
    if(NOT lang STREQUAL "en")
      list(APPEND check_plugin REFERENCE ${CMAKE_SOURCE_DIR}/res/en/plugin.rc)
      list(APPEND check_resdll REFERENCE ${CMAKE_SOURCE_DIR}/res/en/resdll.rc)
    endif()
    zerna_add_resources(zerna_plugin_${lang} ${langdir}/plugin.rc ${check_plugin})
    add_library(zerna_resdll_${lang} MODULE ${CMAKE_SOURCE_DIR}/res/resdll.cc)
    zerna_target_defaults(zerna_resdll_${lang})
    zerna_add_resources(zerna_resdll_${lang} ${langdir}/resdll.rc ${check_resdll})
    # Version 10 looks for its resource library beside the plug-in only; later versions look in the
    # language folder first.
    if(ZERNA_HOST_VERSION EQUAL 10)
      set(resdir ${ZERNA_PLUGIN_DIR})
    else()
      set(resdir ${ZERNA_PLUGIN_DIR}/${lang})
    endif()
    set_target_properties(zerna_resdll_${lang} PROPERTIES
      PREFIX "" OUTPUT_NAME ${base}Res SUFFIX ".dll"
      LIBRARY_OUTPUT_DIRECTORY ${resdir})
    add_dependencies(zerna_plugin_${lang} zerna_resdll_${lang})
  endif()

  # Printer description files beside the plug-in: both models' files under their own names, and the
  # 44-inch one under the plug-in's name, which the plug-in's definition reads. Version 10 keeps them
  # in the plug-in's folder itself (no language folder), where every language shares the model files.
  if(ZERNA_HOST_VERSION EQUAL 10)
    set(drcdir ${ZERNA_PLUGIN_DIR})
  else()
    set(drcdir ${ZERNA_PLUGIN_DIR}/${lang})
  endif()
  set(drc_copies ${CMAKE_SOURCE_DIR}/data/QZ46X86X-44.DRC ${drcdir}/${base}.DRC)
  if(NOT ZERNA_HOST_VERSION EQUAL 10 OR NOT zerna_drc_models_target)
    foreach(model 24 44)
      list(APPEND drc_copies ${CMAKE_SOURCE_DIR}/data/QZ46X86X-${model}.DRC ${drcdir}/QZ46X86X-${model}.DRC)
    endforeach()
  endif()
  set(drc_outputs)
  while(drc_copies)
    list(POP_FRONT drc_copies drc_from drc_to)
    add_custom_command(OUTPUT ${drc_to}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${drcdir}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${drc_from} ${drc_to}
      DEPENDS ${drc_from} VERBATIM)
    list(APPEND drc_outputs ${drc_to})
  endwhile()
  add_custom_target(zerna_drc_${lang} DEPENDS ${drc_outputs})
  if(ZERNA_HOST_VERSION EQUAL 10 AND zerna_drc_models_target)
    add_dependencies(zerna_drc_${lang} ${zerna_drc_models_target})
  else()
    set(zerna_drc_models_target zerna_drc_${lang})
  endif()
  add_dependencies(zerna_plugin_${lang} zerna_drc_${lang})
endforeach()

# Every language's plug-in of the build with its resource library and description files, for a
# build that wants them all without the tests (scripts/run-main.sh).
get_property(zerna_plugin_targets GLOBAL PROPERTY ZERNA_PLUGIN_TARGETS)
add_custom_target(zerna_plugins)
add_dependencies(zerna_plugins ${zerna_plugin_targets})

# The user-interface languages of this build: checks ZERNA_LANGUAGES against the languages the host
# interface version has, or takes all of them when it is empty. Sets ZERNA_LANGUAGES (normal
# variable) and ZERNA_VERSION_LANGUAGES.
include_guard(GLOBAL)
if(CMAKE_SCRIPT_MODE_FILE)  # run on its own by the tests
  cmake_minimum_required(VERSION 3.25)
endif()

set(zerna_language_names en English ge German fr French sp Spanish it Italian ko Korean
                         sc "Simplified Chinese" tc "Traditional Chinese")
set(ZERNA_VERSION_LANGUAGES en ge fr sp it ko)
if(ZERNA_HOST_VERSION EQUAL 10)
  list(APPEND ZERNA_VERSION_LANGUAGES sc tc)
endif()

if(NOT ZERNA_LANGUAGES)
  set(ZERNA_LANGUAGES ${ZERNA_VERSION_LANGUAGES})
endif()
list(REMOVE_DUPLICATES ZERNA_LANGUAGES)

foreach(lang IN LISTS ZERNA_LANGUAGES)
  list(FIND zerna_language_names ${lang} at)
  if(at LESS 0 OR lang MATCHES " ")
    message(FATAL_ERROR "ZERNA_LANGUAGES: '${lang}' is not a language of the plug-in "
                        "(en, ge, fr, sp, it, ko, and sc, tc for host interface version 10)")
  endif()
  math(EXPR at "${at} + 1")
  list(GET zerna_language_names ${at} name)
  if(NOT lang IN_LIST ZERNA_VERSION_LANGUAGES)
    message(FATAL_ERROR "ZERNA_LANGUAGES: ${name} ('${lang}') is built only for host interface version 10, "
                        "not for version ${ZERNA_HOST_VERSION}. Languages of version ${ZERNA_HOST_VERSION}: "
                        "${ZERNA_VERSION_LANGUAGES}")
  endif()
  if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/../res/${lang}/plugin.rc)
    message(FATAL_ERROR "ZERNA_LANGUAGES: ${name} ('${lang}') has no resource folder res/${lang}")
  endif()
endforeach()
message(STATUS "Host interface version ${ZERNA_HOST_VERSION}, languages: ${ZERNA_LANGUAGES}")

# The sizes (dialog units) each language's templates must have: the Custom Properties dialog (101),
# the Paper Config dialog (133) and the Print Spool Status windows (112, 116, 117).
function(zerna_language_dialog_sizes lang out)
  set(s101_en 323x243)
  set(s101_fr 338x241)
  set(s133_en 219x418)
  set(s133_ge 245x410)
  set(s133_fr 219x411)
  set(s133_sp 237x414)
  set(s133_it 219x415)
  set(s133_ko 219x415)
  set(s133_sc 227x413)
  set(s133_tc 219x414)
  set(s101 323x246)
  if(DEFINED s101_${lang})
    set(s101 ${s101_${lang}})
  endif()
  set(${out} 101=${s101} 133=${s133_${lang}} 112=287x91 116=287x91 117=287x91 PARENT_SCOPE)
endfunction()

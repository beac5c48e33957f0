# The include rules of docs/developers.md: the stand-ins of what lies outside the plug-in
# (platform/, modules/) do not include the plug-in's code or the host, the plug-in's code does not
# include the host, and the host knows the plug-in only as a host does: through what it loads,
# and the one header the plug-in publishes for it (the per-paper keys and their ranges). Tests may
# reach across, except that modules/ never includes device/.
# Run as `cmake -DROOT=<source folder> -P include_rules.cmake`; names every include that breaks one.
cmake_minimum_required(VERSION 3.25)

# Each rule: the folders it covers, the folders they must not include, whether tests are bound, and
# the headers of those folders that they may include all the same.
set(rules
  "platform|modules:model|device|properties|host:production:"
  "modules:device:all:"
  "model|device|properties:host:production:"
  "host:model|device|properties:production:properties/per_paper_keys.h")

set(broken "")
foreach(rule IN LISTS rules)
  string(REPLACE ":" ";" rule "${rule}")
  list(GET rule 0 folders)
  list(GET rule 1 forbidden)
  list(GET rule 2 scope)
  list(GET rule 3 allowed)
  string(REPLACE "|" ";" folder_list "${folders}")
  foreach(folder IN LISTS folder_list)
    file(GLOB_RECURSE files ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.cc ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.inc)
    foreach(path IN LISTS files)
      file(RELATIVE_PATH name ${ROOT} ${path})
      if(scope STREQUAL "production" AND name MATCHES "(^|/)tests/")
        continue()
      endif()
      file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](${forbidden})/")
      foreach(line IN LISTS includes)
        string(STRIP "${line}" line)
        if(allowed AND line MATCHES "[\"<](${allowed})[\">]")
          continue()
        endif()
        string(APPEND broken "  ${name}: ${line} (${folder}/ does not include ${forbidden}/)\n")
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(broken)
  message(FATAL_ERROR "includes that break the layout's rules:\n${broken}")
endif()

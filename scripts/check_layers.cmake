# Fails when a source reaches a layer above its own, or includes a project
# header without naming its folder from the repository root.
#
#   cmake -DROOT=<repository root> -P scripts/check_layers.cmake
#
# The layers, lowest first, and what each may include besides itself:
#   platform  -
#   state     platform
#   tables    state, platform
#   engine    tables, state, platform
#   update    engine and below
#   ui        update, engine and below
#   app       everything
# Tests take the layer of the folder they mirror (tests/engine/ -> engine,
# tests/support/ -> engine, tests/resources/ -> app) and may include tests/;
# benchmarks and fuzz targets stand on the engine (the window's benchmarks,
# bench/window/, on ui) and may include their own folder (bench/, fuzz/).
# devsupport/ holds what tests, benchmarks and fuzz targets share: it stands
# on the engine too, and only those three include it. The programs under
# scripts/ (the generators, the screenshot walk) stand on the whole program
# and may include scripts/. tests/fixtures/ holds data, not sources.
#
# Both include forms are read: "..." and <...>. An angle-bracket include is
# checked when it names one of the project's folders; any other (<QDir>,
# <vector>, <sys/stat.h>) is a system or library header.
#
# The directives are read as the compiler reads them: a line continued with a
# backslash is joined to the next first. An include in any form other than
# the plain one (#include, then the path, then at most a comment) is refused,
# since the check could not tell where it leads: a comment inside the
# directive, a name given by a macro, #include_next, #import, the %: spelling
# of #. So is a path with a "." or ".." in it, which the compiler may resolve
# from the including file's own folder.

cmake_minimum_required(VERSION 3.22)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<repository root> -P check_layers.cmake")
endif()

set(below_platform "")
set(below_state platform)
set(below_tables state platform)
set(below_engine tables state platform)
set(below_update engine tables state platform)
set(below_ui update engine tables state platform)
set(below_app ui update engine tables state platform)

# The folders of the project's own sources, as an include may name them.
set(project_folders "(platform|state|tables|engine|update|ui|app|tests|bench|devsupport|fuzz|scripts)")

# The layer a path relative to the root belongs to, or "" when none.
function(layer_of path out)
  if(path MATCHES "^(platform|state|engine|tables|update|ui|app)/")
    set(layer ${CMAKE_MATCH_1})
  else()
    set(layer "")
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

string(ASCII 1 semicolon)
string(ASCII 2 open_bracket)
string(ASCII 3 close_bracket)

# What a directive looks like once continued lines are joined: a comment
# (on one line) counts as a blank, # may be spelt %:.
set(blank "([ \t]|/\\*([^*]|\\*+[^*/])*\\*+/)")
set(include_name "(include|include_next|import)([^A-Za-z0-9_]|$)")
# The one form of include the check reads.
set(plain_include "[ \t]*#[ \t]*include[ \t]*")
set(plain_end "[ \t]*(//.*|/\\*.*)?$")

# The include directives of file, each on one line, as the compiler joins
# them; any form of one, readable or not.
function(include_directives file out)
  file(READ ${file} text)
  # Characters that would split or join a CMake list stand aside until the
  # faults are shown.
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open_bracket}" text "${text}")
  string(REPLACE "]" "${close_bracket}" text "${text}")
  string(REPLACE "\r" "" text "${text}")
  string(REGEX REPLACE "\\\\\n" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  list(FILTER lines INCLUDE REGEX "(#|%:)")
  set(directives "")
  foreach(line ${lines})
    # A directive starts the line, or follows a comment that ends on it.
    if(line MATCHES "^${blank}*(#|%:)")
      string(REGEX REPLACE "^${blank}*(#|%:)" "" rest "${line}")
    elseif(line MATCHES "\\*/${blank}*(#|%:)")
      string(REGEX REPLACE "^.*\\*/${blank}*(#|%:)" "" rest "${line}")
    else()
      continue()
    endif()
    # A comment left open right after the # may hide the directive's name.
    if(rest MATCHES "^${blank}*${include_name}" OR rest MATCHES "^${blank}*/\\*([^*]|\\*+[^*/])*\\**$")
      list(APPEND directives "${line}")
    endif()
  endforeach()
  set(${out} "${directives}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/platform/*.cpp ${ROOT}/platform/*.h ${ROOT}/state/*.cpp ${ROOT}/state/*.h
  ${ROOT}/engine/*.cpp ${ROOT}/engine/*.h
  ${ROOT}/tables/*.cpp ${ROOT}/tables/*.h ${ROOT}/update/*.cpp ${ROOT}/update/*.h
  ${ROOT}/ui/*.cpp ${ROOT}/ui/*.h ${ROOT}/app/*.cpp ${ROOT}/app/*.h
  ${ROOT}/tests/*.cpp ${ROOT}/tests/*.h ${ROOT}/bench/*.cpp ${ROOT}/bench/*.h
  ${ROOT}/devsupport/*.cpp ${ROOT}/devsupport/*.h ${ROOT}/fuzz/*.cpp ${ROOT}/fuzz/*.h
  ${ROOT}/scripts/*.cpp ${ROOT}/scripts/*.h)
list(FILTER sources EXCLUDE REGEX "^tests/fixtures/")

set(faults "")
foreach(source ${sources})
  set(own_tree "")
  if(source MATCHES "^tests/(.*)$")
    set(own_tree tests)
    set(mirrored "${CMAKE_MATCH_1}")
    if(mirrored MATCHES "^support/")
      set(layer engine)
    else()
      layer_of("${mirrored}" layer)
      if(layer STREQUAL "")
        set(layer app) # tests/resources/ and the like stand on the whole program
      endif()
    endif()
  elseif(source MATCHES "^bench/window/")
    set(own_tree bench)
    set(layer ui)
  elseif(source MATCHES "^(bench|devsupport|fuzz)/")
    set(own_tree ${CMAKE_MATCH_1})
    set(layer engine)
  elseif(source MATCHES "^scripts/")
    set(own_tree scripts)
    set(layer app)
  else()
    layer_of("${source}" layer)
  endif()
  set(allowed ${layer} ${below_${layer}})

  include_directives(${ROOT}/${source} lines)
  foreach(line ${lines})
    if(line MATCHES "^${plain_include}\"([^\"]*)\"${plain_end}")
      set(header "${CMAKE_MATCH_1}")
      set(shown "\"${header}\"")
    elseif(line MATCHES "^${plain_include}<([^>]*)>${plain_end}")
      set(header "${CMAKE_MATCH_1}")
      set(shown "<${header}>")
      if(NOT header MATCHES "^${project_folders}/")
        continue()
      endif()
    else()
      list(APPEND faults "${source}: an include the check cannot read: ${line}")
      continue()
    endif()
    if(header MATCHES "(^|/)\\.\\.?(/|$)|\\\\")
      list(APPEND faults "${source}: ${shown} steps through . or .., which the check does not follow")
      continue()
    endif()
    if(NOT header MATCHES "/")
      # Forms compiled by uic are the only headers found without a folder.
      if(NOT header MATCHES "^ui_[A-Za-z0-9_]+\\.h$")
        list(APPEND faults "${source}: ${shown} does not name its folder from the repository root")
      endif()
      continue()
    endif()
    if(header MATCHES "^(tests|bench|devsupport|fuzz|scripts)/")
      set(tree ${CMAKE_MATCH_1})
      if(NOT tree STREQUAL own_tree AND NOT (tree STREQUAL "devsupport" AND own_tree MATCHES "^(tests|bench|fuzz)$"))
        list(APPEND faults "${source}: includes ${shown} of ${tree}/")
      endif()
      continue()
    endif()
    layer_of("${header}" target)
    if(target STREQUAL "")
      list(APPEND faults "${source}: ${shown} lies in no layer")
    elseif(NOT target IN_LIST allowed)
      list(APPEND faults "${source} (${layer}): includes ${shown} of the higher layer ${target}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  string(REPLACE "${semicolon}" ";" text "${text}")
  string(REPLACE "${open_bracket}" "[" text "${text}")
  string(REPLACE "${close_bracket}" "]" text "${text}")
  message(FATAL_ERROR "layering check failed:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "layering check: ${count} sources, every include points down or across its own layer")

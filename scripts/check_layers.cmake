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
# bench/window/, on ui; the update's, bench/update/, on update) and may
# include their own folder (bench/, fuzz/).
# devsupport/ holds what tests, benchmarks and fuzz targets share: it stands
# on the engine too, and only those three include it. The programs under
# scripts/ (the generators, the screenshot walk) stand on the whole program
# and may include scripts/. tests/fixtures/ holds data, not sources.
#
# Both include forms are read: "..." and <...>. An angle-bracket include is
# checked when it names one of the project's folders; any other (<QDir>,
# <vector>, <sys/stat.h>) is a system or library header.
#
# Every C or C++ source and header of those folders is read, and every file
# one of them includes, whatever its extension (a .inc, a .def): the compiler
# follows an include into any file.
#
# The directives are read as the compiler reads them: a UTF-8 byte-order mark
# at a file's start is passed over, a line ends at a line feed, a carriage
# return or both, a form feed or a vertical tab is a blank like a space, and
# a backslash followed by at most blanks joins its line to the next. A file
# holding a NUL byte is refused: the compiler reads it as a blank, but the
# check cannot read past it.
#
# An include in any form other than the plain one (#include, then the path,
# then at most a comment) is refused, since the check could not tell where it
# leads: a comment inside the directive, a name given by a macro,
# #include_next, #import, the %: spelling of #. So is a path with a "." or
# ".." in it, in either form, which the compiler may resolve from the
# including file's own folder or from a folder it searches (<./ui/X.h>), and
# one with a ";", "[" or "]", which the check cannot follow.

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

include(${CMAKE_CURRENT_LIST_DIR}/source_check_text.cmake)
string(ASCII 11 vertical_tab)
string(ASCII 12 form_feed)
string(ASCII 239 187 191 byte_order_mark)
# The NUL byte, which string(ASCII) cannot give.
string(JSON nul GET "[\"\\u0000\"]" 0)

# What a directive looks like once continued lines are joined: a comment
# (on one line) counts as a blank, # may be spelt %:.
set(blank "([ \t]|/\\*([^*]|\\*+[^*/])*\\*+/)")
set(include_name "(include|include_next|import)([^A-Za-z0-9_]|$)")
# The one form of include the check reads.
set(plain_include "[ \t]*#[ \t]*include[ \t]*")
set(plain_end "[ \t]*(//.*|/\\*.*)?$")

# The include directives of file, each on one line, as the compiler joins
# them; any form of one, readable or not. unreadable is set to why the
# rest of the file cannot be read, or "".
function(include_directives file out unreadable)
  set(${out} "" PARENT_SCOPE)
  set(${unreadable} "" PARENT_SCOPE)
  file(READ ${file} text)
  # CMake's lists and regular expressions end at a NUL byte.
  string(FIND "${text}" "${nul}" at)
  if(at GREATER -1)
    set(${unreadable} "holds a NUL byte, which the compiler reads as a blank and the check cannot read past" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${text}" 0 3 start)
  if("${start}" STREQUAL "${byte_order_mark}")
    string(SUBSTRING "${text}" 3 -1 text)
  endif()
  # Characters that would split or join a CMake list stand aside until the
  # faults are shown.
  set_list_characters_aside(text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\r" "\n" text "${text}")
  string(REPLACE "${form_feed}" " " text "${text}")
  string(REPLACE "${vertical_tab}" " " text "${text}")
  string(REGEX REPLACE "\\\\[ \t]*\n" "" text "${text}")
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

# The layer a source takes and the tree of its own it may include from
# (tests, bench, devsupport, fuzz, scripts), or "" when it has none.
function(source_layer source layer_out tree_out)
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
  elseif(source MATCHES "^bench/update/")
    set(own_tree bench)
    set(layer update)
  elseif(source MATCHES "^(bench|devsupport|fuzz)/")
    set(own_tree ${CMAKE_MATCH_1})
    set(layer engine)
  elseif(source MATCHES "^scripts/")
    set(own_tree scripts)
    set(layer app)
  else()
    layer_of("${source}" layer)
  endif()
  set(${layer_out} ${layer} PARENT_SCOPE)
  set(${tree_out} "${own_tree}" PARENT_SCOPE)
endfunction()

# Every file below the checked folders, kept when its extension is one a C or
# C++ source or header has.
set(globs "")
foreach(folder platform state tables engine update ui app tests bench devsupport fuzz scripts)
  list(APPEND globs ${ROOT}/${folder}/*)
endforeach()
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${globs})
list(FILTER sources INCLUDE REGEX "${c_source_name}")
list(FILTER sources EXCLUDE REGEX "^tests/fixtures/")

# The files still to read: the sources found, then each project file one of
# them includes that was not found among them.
set(to_read ${sources})
foreach(source ${sources})
  set("listed_${source}" TRUE)
endforeach()
set(read_count 0)
set(faults "")
while(to_read)
  list(POP_FRONT to_read source)
  math(EXPR read_count "${read_count} + 1")
  source_layer("${source}" layer own_tree)
  set(allowed ${layer} ${below_${layer}})
  # A file read only because another includes it says which.
  set(reached "")
  if(DEFINED "included_by_${source}")
    set(reached " (read as ${included_by_${source}} includes it)")
  endif()

  include_directives(${ROOT}/${source} lines unreadable)
  if(unreadable)
    list(APPEND faults "${source}: ${unreadable}${reached}")
  endif()
  foreach(line ${lines})
    if(line MATCHES "^${plain_include}\"([^\"]*)\"${plain_end}")
      set(header "${CMAKE_MATCH_1}")
      set(shown "\"${header}\"")
    elseif(line MATCHES "^${plain_include}<([^>]*)>${plain_end}")
      set(header "${CMAKE_MATCH_1}")
      set(shown "<${header}>")
    else()
      list(APPEND faults "${source}: an include the check cannot read: ${line}${reached}")
      continue()
    endif()
    # Either form: <./ui/X.h> reaches ui/ from the root as the compiler
    # searches it, though it names none of the project's folders first.
    if(header MATCHES "(^|/)\\.\\.?(/|$)|\\\\")
      list(APPEND faults "${source}: ${shown} steps through . or .., which the check does not follow${reached}")
      continue()
    endif()
    if(shown MATCHES "^<" AND NOT header MATCHES "^${project_folders}/")
      continue()
    endif()
    if(header MATCHES "[${semicolon}${open_bracket}${close_bracket}]")
      list(APPEND faults "${source}: ${shown} names a file the check cannot follow${reached}")
      continue()
    endif()
    if(NOT header MATCHES "/")
      # Forms compiled by uic are the only headers found without a folder.
      if(NOT header MATCHES "^ui_[A-Za-z0-9_]+\\.h$")
        list(APPEND faults "${source}: ${shown} does not name its folder from the repository root${reached}")
      endif()
      continue()
    endif()
    if(header MATCHES "^${project_folders}/" AND NOT DEFINED "listed_${header}"
       AND EXISTS ${ROOT}/${header} AND NOT IS_DIRECTORY ${ROOT}/${header})
      set("listed_${header}" TRUE)
      set("included_by_${header}" "${source}")
      list(APPEND to_read "${header}")
    endif()
    if(header MATCHES "^(tests|bench|devsupport|fuzz|scripts)/")
      set(tree ${CMAKE_MATCH_1})
      if(NOT tree STREQUAL own_tree AND NOT (tree STREQUAL "devsupport" AND own_tree MATCHES "^(tests|bench|fuzz)$"))
        list(APPEND faults "${source}: includes ${shown} of ${tree}/${reached}")
      endif()
      continue()
    endif()
    layer_of("${header}" target)
    if(target STREQUAL "")
      list(APPEND faults "${source}: ${shown} lies in no layer${reached}")
    elseif(NOT target IN_LIST allowed)
      list(APPEND faults "${source} (${layer}): includes ${shown} of the higher layer ${target}${reached}")
    endif()
  endforeach()
endwhile()

end_source_check("${faults}" "layering check failed"
  "layering check: ${read_count} sources, every include points down or across its own layer")

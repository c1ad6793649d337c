# Fails when the program's code turns a path into bytes for the system, or
# the system's bytes into a path, other than through the one pair that keeps
# every name whole (platform::pathText and platform::pathBytes).
#
#   cmake -DROOT=<repository root> -P scripts/check_path_bytes.cmake
#
# A file name is any string of bytes. Qt's own conversions (QFile::encodeName
# and everything that uses it: QDir, QFileInfo, QFile opened by its name,
# QDir::tempPath, QProcess, QStandardPaths...) turn bytes that are not valid
# UTF-8 into U+FFFD and drop a byte-order mark, so a name read one way and
# used the other is another file's name, or none. The check reads the
# program's layers and the repair_folder tool (the other benchmarks, the
# tests and the development programs work in folders they make themselves)
# and reports each line that calls one of those conversions, comments left
# out. A few places are allowed below, each with its reason.

cmake_minimum_required(VERSION 3.22)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<repository root> -P check_path_bytes.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# What turns a path into bytes or back by Qt's decoding, as "regex|what it is".
set(conversions
  "QFile::(encode|decode)Name|Qt's encoding of a name"
  "(to|from)Local8Bit|the locale's encoding"
  "QDir::(tempPath|currentPath|homePath|rootPath)|a folder the system names, decoded by Qt"
  "(\\.|->)((absolute|canonical)(File)?Path|makeAbsolute)\\(|a path made absolute by Qt"
  "(\\.|->)entry(Info)?List\\(|QDirIterator|a folder listed by Qt"
  "(\\.|->)(mkpath|mkdir|rmdir|removeRecursively|setPermissions)\\(|a folder or file changed by Qt"
  "QFile(Info)?::(exists|remove|rename|copy|link|permissions)|a file looked at or changed by Qt"
  "(\\.|->)(isDir|isFile|isSymLink|exists)\\(\\)|a file looked at by Qt"
  "\\.open\\((QIODevice|QFile|QFileDevice)::|a file opened by its name through Qt"
  "qEnvironmentVariable\\(|an environment variable decoded by Qt"
  "QStandardPaths::|a standard folder decoded by Qt"
  "application(Dir|File)Path|the program's path decoded by Qt"
  "QUrl::fromLocalFile|toLocalFile|a file URL made from text"
  "QProcess|a program started by its name through Qt"
  "QSettings\\([^)]*IniFormat|a settings file opened by its name through Qt")

# Places allowed to, as "file|regex|why".
set(allowed
  "platform/PathBytes.cpp|.*|the pair itself"
  "platform/FailureReason.cpp|fromLocal8Bit|the system's words for an error, not a path"
  "platform/ProgramFolder.cpp|applicationDirPath|only where the system cannot tell the program's path"
  "platform/ProductSettings.cpp|QStandardPaths::|QSettings|the settings' folders as Qt reads XDG_CONFIG_HOME and XDG_CONFIG_DIRS, and QSettings opens a file only by its text name"
  "ui/BrowseRepairDlgSave.cpp|QDir::homePath|the file dialog's starting folder: the dialog holds names only as text"
  "ui/BrowseRepairDlgFileList.cpp|isDir|a name the file dialog gave, which holds names only as text")

file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/platform/* ${ROOT}/state/* ${ROOT}/tables/* ${ROOT}/engine/*
  ${ROOT}/update/* ${ROOT}/ui/* ${ROOT}/app/*)
list(FILTER sources INCLUDE REGEX "\\.(cpp|h|hpp|inc)$")
if(EXISTS ${ROOT}/bench/repair_folder.cpp)
  list(APPEND sources bench/repair_folder.cpp)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/source_check_text.cmake)

set(faults "")
foreach(source IN LISTS sources)
  file(READ ${ROOT}/${source} text)
  # Characters that would split or join a CMake list stand aside.
  set_list_characters_aside(text)
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # A comment names a call without making it ("//" inside a string, as in
    # "file://", follows no blank and stays).
    string(REGEX REPLACE "(^|[ \t])//.*$" "" code "${line}")
    string(REGEX REPLACE "^[ \t]*\\*.*$" "" code "${code}")
    foreach(conversion IN LISTS conversions)
      string(REGEX MATCH "^(.*)\\|([^|]*)$" parts "${conversion}")
      set(pattern "${CMAKE_MATCH_1}")
      set(what "${CMAKE_MATCH_2}")
      if(NOT code MATCHES "${pattern}")
        continue()
      endif()
      set(found "${CMAKE_MATCH_0}")
      set(excused FALSE)
      foreach(allowance IN LISTS allowed)
        string(REGEX MATCH "^([^|]*)\\|(.*)\\|([^|]*)$" parts "${allowance}")
        if(source STREQUAL CMAKE_MATCH_1 AND found MATCHES "${CMAKE_MATCH_2}")
          set(excused TRUE)
        endif()
      endforeach()
      if(NOT excused)
        list(APPEND faults "${source}:${number}: ${found}: ${what}")
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH sources count)
end_source_check("${faults}" "path bytes check failed: turn these through platform::pathText and platform::pathBytes"
  "path bytes check: ${count} sources, every path reaches the system through platform::pathText and platform::pathBytes")

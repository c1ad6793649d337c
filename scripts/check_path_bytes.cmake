# Fails when the program's code turns a path into bytes for the system, or
# the system's bytes into a path, other than through the one pair that keeps
# every name whole (platform::pathText and platform::pathBytes).
#
#   cmake -DROOT=<repository root> -P scripts/check_path_bytes.cmake
#
# A file name is any string of bytes. Qt's own conversions (QFile::encodeName
# and everything that uses it: QDir, QFileInfo, QFile opened by its name,
# QImageReader given a name, QDir::tempPath, QProcess, QStandardPaths...) and
# a QString's own UTF-8 handed to a system call turn bytes that are not valid
# UTF-8 into U+FFFD or other bytes and drop a byte-order mark, so a name read
# one way and used the other is another file's name, or none. The check
# reads the program's layers and the repair_folder tool (the other
# benchmarks, the tests and the development programs work in folders they
# make themselves) and reports each line that calls one of those
# conversions, comments left out as the compiler leaves them out (a "//"
# inside a string literal starts none). A few places are allowed below, each
# with its reason.

cmake_minimum_required(VERSION 3.22)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<repository root> -P check_path_bytes.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# What turns a path into bytes or back by Qt's decoding, as "regex|what it is".
# Each is looked for in a line's code once its blanks around "::", "->" and
# "." and before "(" are gone.
set(conversions
  "QFile::(encode|decode)Name|Qt's encoding of a name"
  "(to|from)Local8Bit|the locale's encoding"
  "(QDir::|\\.|->)(tempPath|currentPath|homePath|rootPath)\\(|QDir::(temp|current|home|root)\\(|a folder the system names, decoded by Qt"
  "(\\.|->)((absolute|canonical)(File)?Path|makeAbsolute)\\(|a path made absolute by Qt"
  "(\\.|->)entry(Info)?List\\(|QDirIterator|a folder listed by Qt"
  "(\\.|->)(mkpath|mkdir|rmdir|removeRecursively|setPermissions)\\(|a folder or file changed by Qt"
  "QFile(Info)?::(exists|remove|rename|copy|link|permissions)|a file looked at or changed by Qt"
  "(\\.|->)(isDir|isFile|isSymLink|exists)\\(\\)|a file looked at by Qt"
  # One argument, the mode: QFile's open of the name it holds. Its open of a
  # descriptor or a FILE* takes two or three.
  "(\\.|->)open\\(([^,()]|\\([^()]*\\))*\\)|a file opened by its name through Qt"
  "(QImageReader|QImageWriter)( [A-Za-z_][A-Za-z0-9_]*)?[({][^)}].*|an image file opened by its name through Qt"
  "(^|[^A-Za-z0-9_.>])(open|openat|creat|fopen|stat|lstat|fstatat|statx|access|faccessat|mkdir|mkdirat|rmdir|unlink|unlinkat|rename|renameat|renameat2|link|linkat|symlink|symlinkat|readlink|readlinkat|chmod|fchmodat|chown|lchown|fchownat|truncate|realpath|opendir|mkstemp|mkdtemp|execv|execve|execvp)\\(.*(toUtf8|toLatin1|toStdString|qPrintable|qUtf8Printable)|a path made bytes by Qt's UTF-8 for the system"
  "qEnvironmentVariable\\(|an environment variable decoded by Qt"
  "QStandardPaths::|a standard folder decoded by Qt"
  "application(Dir|File)Path|the program's path decoded by Qt"
  "QUrl::fromLocalFile|toLocalFile|a file URL made from text"
  "QProcess|a program started by its name through Qt"
  "QSettings\\([^)]*IniFormat|a settings file opened by its name through Qt")

# What a QFileInfo asks of the disk (its name's parts, fileName(), suffix(),
# path(), do not); the members above are found by the rules above.
set(file_info_looks "size|isReadable|isWritable|isExecutable|isHidden|isRoot|isBundle|isJunction|isShortcut|isAlias|permission|permissions|lastModified|lastRead|birthTime|metadataChangeTime|fileTime|created|owner|ownerId|group|groupId|symLinkTarget|readSymLink|junctionTarget|refresh|stat|absoluteDir")

# Places allowed to, as "file|regex|why".
set(allowed
  "platform/PathBytes.cpp|.*|the pair itself"
  "platform/FailureReason.cpp|fromLocal8Bit|the system's words for an error, not a path"
  "platform/ProgramFolder.cpp|applicationDirPath|only where the system cannot tell the program's path"
  "platform/ProductSettings.cpp|QStandardPaths::|QSettings|the settings' folders as Qt reads XDG_CONFIG_HOME and XDG_CONFIG_DIRS, and QSettings opens a file only by its text name"
  "ui/BrowseRepairDlgSave.cpp|QDir::homePath|the file dialog's starting folder: the dialog holds names only as text"
  "ui/BrowseRepairDlgFileList.cpp|isDir|info\\.(size|lastModified|birthTime)\\(|a name the file dialog gave, which holds names only as text"
  "ui/ImageProbe.cpp|QImageReader reader\\(file\\.get\\(\\)\\)|a reader of the file the probe opened by its bytes")

include(${CMAKE_CURRENT_LIST_DIR}/source_check_text.cmake)

file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/platform/* ${ROOT}/state/* ${ROOT}/tables/* ${ROOT}/engine/*
  ${ROOT}/update/* ${ROOT}/ui/* ${ROOT}/app/*)
list(FILTER sources INCLUDE REGEX "${c_source_name}")
if(EXISTS ${ROOT}/bench/repair_folder.cpp)
  list(APPEND sources bench/repair_folder.cpp)
endif()

# The code of line: string and character literals stay as they are, comments
# go ("//" inside a literal, as in "file://", starts none), and a block
# comment left open goes on into the next lines (in_comment_var says so).
set(literal [=[^("([^"\]|\\.)*"|'([^'\]|\\.)*')]=])
function(code_of line in_comment_var out_var)
  set(in_comment ${${in_comment_var}})
  set(rest "${line}")
  set(code "")
  while(NOT rest STREQUAL "")
    if(in_comment)
      string(FIND "${rest}" "*/" end)
      if(end EQUAL -1)
        break()
      endif()
      math(EXPR end "${end} + 2")
      string(SUBSTRING "${rest}" ${end} -1 rest)
      string(APPEND code " ")
      set(in_comment FALSE)
      continue()
    endif()
    if(rest MATCHES "^[^\"'/]+")
      string(APPEND code "${CMAKE_MATCH_0}")
      string(LENGTH "${CMAKE_MATCH_0}" length)
      string(SUBSTRING "${rest}" ${length} -1 rest)
    endif()
    if(rest MATCHES "^//")
      break()
    elseif(rest MATCHES "^/\\*")
      string(SUBSTRING "${rest}" 2 -1 rest)
      set(in_comment TRUE)
    elseif(rest MATCHES "${literal}")
      set(taken "${CMAKE_MATCH_1}")
      string(APPEND code "${taken}")
      string(LENGTH "${taken}" length)
      string(SUBSTRING "${rest}" ${length} -1 rest)
    elseif(NOT rest STREQUAL "")
      # A lone "/", or a quote left open.
      string(SUBSTRING "${rest}" 0 1 taken)
      string(APPEND code "${taken}")
      string(SUBSTRING "${rest}" 1 -1 rest)
    endif()
  endwhile()
  set(${in_comment_var} ${in_comment} PARENT_SCOPE)
  set(${out_var} "${code}" PARENT_SCOPE)
endfunction()

set(faults "")
foreach(source IN LISTS sources)
  file(READ ${ROOT}/${source} text)
  # Characters that would split or join a CMake list stand aside.
  set_list_characters_aside(text)
  string(REPLACE "\r" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(codes "")
  set(in_comment FALSE)
  foreach(line IN LISTS lines)
    code_of("${line}" in_comment code)
    string(REGEX REPLACE "[ \t]*(::|->|\\.)[ \t]*" "\\1" code "${code}")
    string(REGEX REPLACE "([A-Za-z0-9_])[ \t]+\\(" "\\1(" code "${code}")
    # An empty line would drop out of the list: a blank keeps its place.
    list(APPEND codes " ${code}")
  endforeach()

  # The QFileInfo objects the file names, each looked for below as itself
  # and as a QFileInfo made on the spot.
  set(file_infos "QFileInfo\\(([^()]|\\([^()]*\\))*\\)")
  string(REGEX MATCHALL "QFileInfo[ \t&*]+[A-Za-z_][A-Za-z0-9_]*[ \t]*[({=,)${semicolon}]" declared "${codes}")
  foreach(declaration IN LISTS declared)
    string(REGEX REPLACE "^QFileInfo[ \t&*]+([A-Za-z_][A-Za-z0-9_]*).*$" "\\1" name "${declaration}")
    string(APPEND file_infos "|[^A-Za-z0-9_.>:]${name}")
  endforeach()
  set(file_info_conversion "(${file_infos})(\\.|->)(${file_info_looks})\\(|a file looked at by Qt")

  set(number 0)
  foreach(code IN LISTS codes)
    math(EXPR number "${number} + 1")
    foreach(conversion IN LISTS conversions file_info_conversion)
      string(REGEX MATCH "^(.*)\\|([^|]*)$" parts "${conversion}")
      set(pattern "${CMAKE_MATCH_1}")
      set(what "${CMAKE_MATCH_2}")
      if(NOT code MATCHES "${pattern}")
        continue()
      endif()
      string(STRIP "${CMAKE_MATCH_0}" found)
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

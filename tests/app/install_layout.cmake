# Installs the build into a scratch prefix and checks that the program, its
# desktop entry and its icon in every hicolor size land where desktops look,
# and that every help page and "Eula.pdf" land in the folder the program
# looks in (DOCS_FROM_PROGRAM, relative to the program's folder).
#
#   cmake -DBUILD_DIR=<build folder> -DPREFIX=<scratch prefix>
#     -DDOCS_FROM_PROGRAM=<relative folder> -DHELP_SOURCE=<resources/help> -P install_layout.cmake

cmake_minimum_required(VERSION 3.22)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${err}")
endif()

set(faults "")
execute_process(COMMAND test -x "${PREFIX}/bin/halvora-jpeg-repair" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  string(APPEND faults "\n  bin/halvora-jpeg-repair is missing or not executable")
endif()

set(desktop "${PREFIX}/share/applications/halvora-jpeg-repair.desktop")
if(NOT EXISTS "${desktop}")
  string(APPEND faults "\n  share/applications/halvora-jpeg-repair.desktop is missing")
else()
  file(STRINGS "${desktop}" lines)
  foreach(wanted "Exec=halvora-jpeg-repair" "Icon=halvora-jpeg-repair" "Type=Application")
    if(NOT wanted IN_LIST lines)
      string(APPEND faults "\n  the desktop entry lacks ${wanted}")
    endif()
  endforeach()
endif()

# A PNG's width and height stand big-endian at bytes 16 to 23.
foreach(size 16 24 32 48 64 128 256)
  set(icon "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/halvora-jpeg-repair.png")
  if(NOT EXISTS "${icon}")
    string(APPEND faults "\n  the ${size}x${size} icon is missing")
    continue()
  endif()
  file(READ "${icon}" dims OFFSET 16 LIMIT 8 HEX)
  math(EXPR side "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${side}" 2 -1 side)
  string(LENGTH "${side}" len)
  math(EXPR pad "8 - ${len}")
  string(REPEAT "0" ${pad} zeros)
  if(NOT dims STREQUAL "${zeros}${side}${zeros}${side}")
    string(APPEND faults "\n  the ${size}x${size} icon has the size bytes ${dims}")
  endif()
endforeach()

get_filename_component(docs "${PREFIX}/bin/${DOCS_FROM_PROGRAM}" ABSOLUTE)
file(GLOB pages RELATIVE "${HELP_SOURCE}" "${HELP_SOURCE}/*")
if(NOT pages)
  string(APPEND faults "\n  no help pages found in ${HELP_SOURCE}")
endif()
foreach(page ${pages})
  if(NOT EXISTS "${docs}/help/${page}")
    string(APPEND faults "\n  the help page ${page} is missing from ${docs}/help")
  endif()
endforeach()
if(NOT EXISTS "${docs}/Eula.pdf")
  string(APPEND faults "\n  Eula.pdf is missing from ${docs}")
else()
  file(READ "${docs}/Eula.pdf" magic LIMIT 5 HEX)
  if(NOT magic STREQUAL "255044462d") # "%PDF-"
    string(APPEND faults "\n  Eula.pdf is not a PDF document")
  endif()
endif()

file(REMOVE_RECURSE "${PREFIX}")
if(faults)
  message(FATAL_ERROR "install layout:${faults}")
endif()

# What the source checks (check_layers.cmake, check_path_bytes.cmake) share:
# which files they read, and the characters that would split or join a CMake
# list, which stand aside while a source's text is a list and come back when
# the faults are shown.

# A file name ending as a C or C++ source or header does.
set(c_source_name "\\.(c|cc|cpp|cxx|c\\+\\+|h|hh|hpp|hxx|h\\+\\+|inc|inl|ipp|tpp|tcc)$")

string(ASCII 1 semicolon)
string(ASCII 2 open_bracket)
string(ASCII 3 close_bracket)

# The text in text_var, its list characters set aside.
function(set_list_characters_aside text_var)
  set(text "${${text_var}}")
  string(REPLACE ";" "${semicolon}" text "${text}")
  string(REPLACE "[" "${open_bracket}" text "${text}")
  string(REPLACE "]" "${close_bracket}" text "${text}")
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# Fails the check with heading and its faults, one a line, as the sources
# hold them; without faults, says summary.
function(end_source_check faults heading summary)
  if(faults)
    list(JOIN faults "\n  " text)
    string(REPLACE "${semicolon}" ";" text "${text}")
    string(REPLACE "${open_bracket}" "[" text "${text}")
    string(REPLACE "${close_bracket}" "]" text "${text}")
    message(FATAL_ERROR "${heading}:\n  ${text}")
  endif()
  message(STATUS "${summary}")
endfunction()

# One CTest test for each test case of a Python unittest file, so that a
# case that skips is listed as skipped, with its reason in the log, rather
# than hidden inside the pass of the whole file.
#   syslogtest_add_python_tests(NAME prefix FILE path [ARGS arg...])
# sets <prefix>_tests to the tests' names, for their further properties.
# The cases are read from the file as the build is configured: "class
# Name(" at the start of a line, and "    def test_name(" inside it.
function(syslogtest_add_python_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;FILE" "ARGS")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${arg_FILE})
  file(STRINGS ${arg_FILE} lines REGEX "^class [A-Za-z0-9_]+\\(|^    def test_[A-Za-z0-9_]+\\(")
  set(tests "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^class ([A-Za-z0-9_]+)\\(")
      set(class ${CMAKE_MATCH_1})
    elseif(line MATCHES "^    def (test_[A-Za-z0-9_]+)\\(")
      set(test ${arg_NAME}.${class}.${CMAKE_MATCH_1})
      add_test(NAME ${test} COMMAND ${SYSLOGTEST_PYTHON} ${arg_FILE} ${arg_ARGS} ${class}.${CMAKE_MATCH_1})
      list(APPEND tests ${test})
    endif()
  endforeach()
  if(NOT tests)
    message(FATAL_ERROR "no test cases found in ${arg_FILE}")
  endif()
  # unittest quotes a reason with an apostrophe in double quotes.
  set_tests_properties(${tests} PROPERTIES SKIP_REGULAR_EXPRESSION " \\.\\.\\. skipped ['\"]")
  set(${arg_NAME}_tests ${tests} PARENT_SCOPE)
endfunction()

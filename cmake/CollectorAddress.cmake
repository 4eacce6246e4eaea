# The collector address is compiled into the program, so a typo must stop
# the build rather than send test messages somewhere unexpected.
function(syslogtest_check_dotted_quad address)
  if(NOT address MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR
      "SYSLOGTEST_COLLECTOR must be an IPv4 address in dotted-quad form such as 192.0.2.10, not '${address}'")
  endif()
  foreach(piece IN ITEMS "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}" "${CMAKE_MATCH_4}")
    string(LENGTH "${piece}" digits)
    if(digits GREATER 3 OR piece GREATER 255)
      message(FATAL_ERROR
        "SYSLOGTEST_COLLECTOR '${address}': each of its four numbers must lie between 0 and 255")
    endif()
  endforeach()
endfunction()

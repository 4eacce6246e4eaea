# The collector address and port are compiled into the program, so a typo
# must stop the build rather than send test messages somewhere unexpected.

# Checks address, a plain dotted quad, and sets out_text to its four
# numbers written without leading zeros, "a.b.c.d".
function(syslogtest_check_dotted_quad address)
  if(NOT address MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR
      "SYSLOGTEST_COLLECTOR must be an IPv4 address in dotted-quad form such as 192.0.2.10, not '${address}'")
  endif()
  set(bytes "")
  foreach(piece IN ITEMS "${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}" "${CMAKE_MATCH_4}")
    string(LENGTH "${piece}" digits)
    if(digits GREATER 3 OR piece GREATER 255)
      message(FATAL_ERROR
        "SYSLOGTEST_COLLECTOR '${address}': each of its four numbers must lie between 0 and 255")
    endif()
    # "010" is ten here, not an octal eight in C.
    math(EXPR piece "${piece}")
    list(APPEND bytes ${piece})
  endforeach()
  if(ARGC GREATER 1)
    list(JOIN bytes "." bytes)
    set(${ARGV1} "${bytes}" PARENT_SCOPE)
  endif()
endfunction()

# Checks port, a decimal number from 1 to 65535.
function(syslogtest_check_port port)
  string(LENGTH "${port}" digits)
  if(NOT port MATCHES "^[0-9]+$" OR digits GREATER 5 OR port LESS 1 OR port GREATER 65535)
    message(FATAL_ERROR "SYSLOGTEST_PORT must be a number from 1 to 65535, not '${port}'")
  endif()
endfunction()

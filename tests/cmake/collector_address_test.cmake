cmake_minimum_required(VERSION 3.25)
# Which collector addresses and ports the build accepts. Run as
#   cmake -DSOURCE_DIR=<project> -P collector_address_test.cmake
include(${SOURCE_DIR}/cmake/CollectorAddress.cmake)

if(DEFINED ADDRESS)
  syslogtest_check_dotted_quad("${ADDRESS}")
  return()
endif()
if(DEFINED PORT)
  syslogtest_check_port("${PORT}")
  return()
endif()

# Runs this script for each value of name, which must be accepted or
# refused as the lists say.
function(check_each name accepted_list refused_list)
  foreach(value IN LISTS ${accepted_list} ${refused_list})
    execute_process(
      COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} "-D${name}=${value}" -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
      RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(value IN_LIST ${accepted_list} AND NOT result EQUAL 0)
      message(SEND_ERROR "${name} '${value}' was refused")
    elseif(value IN_LIST ${refused_list} AND result EQUAL 0)
      message(SEND_ERROR "${name} '${value}' was accepted")
    endif()
  endforeach()
endfunction()

set(accepted "127.0.0.1" "0.0.0.0" "255.255.255.255" "192.0.2.10" "010.0.0.1")
set(refused "" "localhost" "256.1.1.1" "1.2.3" "1.2.3.4.5" "127.0.0.1." " 127.0.0.1" "0x7f.0.0.1"
            "1.2.3.0255" "-1.2.3.4" "1.2.3.4x" "4294967423.0.0.1")
check_each(ADDRESS accepted refused)

# The port: a decimal number from 1 to 65535.
set(accepted_ports "514" "1" "65535" "5140")
set(refused_ports "" "0" "65536" "99999" "100000" "-1" "+5" "0x10" "syslog")
check_each(PORT accepted_ports refused_ports)

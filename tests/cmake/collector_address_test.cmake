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

set(accepted "127.0.0.1" "0.0.0.0" "255.255.255.255" "192.0.2.10" "010.0.0.1")
set(refused "" "localhost" "256.1.1.1" "1.2.3" "1.2.3.4.5" "127.0.0.1." " 127.0.0.1" "0x7f.0.0.1"
            "1.2.3.0255" "-1.2.3.4" "1.2.3.4x" "4294967423.0.0.1")

foreach(address IN LISTS accepted refused)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} "-DADDRESS=${address}" -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(address IN_LIST accepted AND NOT result EQUAL 0)
    message(SEND_ERROR "'${address}' was refused")
  elseif(address IN_LIST refused AND result EQUAL 0)
    message(SEND_ERROR "'${address}' was accepted")
  endif()
endforeach()

# The port: a decimal number from 1 to 65535.
set(accepted_ports "514" "1" "65535" "5140")
set(refused_ports "" "0" "65536" "99999" "100000" "-1" "+5" "0x10" "syslog")
foreach(port IN LISTS accepted_ports refused_ports)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} "-DPORT=${port}" -P ${CMAKE_CURRENT_LIST_FILE}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  if(port IN_LIST accepted_ports AND NOT result EQUAL 0)
    message(SEND_ERROR "port '${port}' was refused")
  elseif(port IN_LIST refused_ports AND result EQUAL 0)
    message(SEND_ERROR "port '${port}' was accepted")
  endif()
endforeach()

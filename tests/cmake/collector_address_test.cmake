cmake_minimum_required(VERSION 3.25)
# Which collector addresses the build accepts. Run as
#   cmake -DSOURCE_DIR=<project> -P collector_address_test.cmake
include(${SOURCE_DIR}/cmake/CollectorAddress.cmake)

if(DEFINED ADDRESS)
  syslogtest_check_dotted_quad("${ADDRESS}")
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

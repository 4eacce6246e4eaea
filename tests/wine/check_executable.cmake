# The Windows program is a 32-bit console program that needs nothing but
# system DLLs, and loads the socket library itself rather than importing it.
#   cmake -DPROGRAM=<syslogtest.exe> -DOBJDUMP=<objdump> -P check_executable.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND file -b ${PROGRAM} OUTPUT_VARIABLE kind COMMAND_ERROR_IS_FATAL ANY)
if(NOT kind MATCHES "^PE32 executable \\(console\\) Intel 80386")
  message(FATAL_ERROR "not a 32-bit Windows console program: ${kind}")
endif()

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${headers}")
set(system_dlls "KERNEL32.dll" "msvcrt.dll" "USER32.dll")
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  if(NOT dll IN_LIST system_dlls)
    message(SEND_ERROR "imports ${dll}, which is not one of ${system_dlls}")
  endif()
endforeach()

file(READ ${PROGRAM} image HEX)
string(HEX "WS2_32.DLL" name)
string(TOLOWER "${name}" name)
if(NOT image MATCHES "${name}")
  message(SEND_ERROR "does not name WS2_32.DLL for loading at run time")
endif()

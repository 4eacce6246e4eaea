# The Windows program is a 32-bit console program that needs nothing but
# system DLLs, loads the socket library itself rather than importing it, and
# is protected and reproducible as the checks at the end say.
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

# Protected as Windows allows: ASLR, with the relocations that moving the
# image needs, and DEP. No SEH: nothing in the program registers a handler,
# since C++ errors unwind by the DWARF tables; an SEH personality or an
# imported SEH handler would make the flag a lie.
foreach(flag IN ITEMS DYNAMIC_BASE NX_COMPAT NO_SEH)
  if(NOT headers MATCHES "DllCharacteristics[^\n]*\n([ \t]+[A-Z_]+\n)*[ \t]+${flag}\n")
    message(SEND_ERROR "the PE header lacks ${flag}")
  endif()
endforeach()
if(NOT headers MATCHES "Entry 5 [0-9a-f]+ 0*[1-9a-f][0-9a-f]* Base Relocation Directory")
  message(SEND_ERROR "no base relocations: the image could not be moved")
endif()
execute_process(COMMAND ${OBJDUMP} -t ${PROGRAM} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
if(NOT symbols MATCHES "__gxx_personality_v0" OR symbols MATCHES "__gxx_personality_(seh0|sj0)"
   OR headers MATCHES "_except_handler")
  message(SEND_ERROR "the program unwinds by SEH, or imports an SEH handler")
endif()

# The same bytes from the same sources: no link time stamp.
if(NOT headers MATCHES "Time/Date[ \t]+Thu Jan  1 00:00:00 1970")
  message(SEND_ERROR "the PE header carries a link time stamp")
endif()

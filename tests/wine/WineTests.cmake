# The Windows program and unit tests, run under Wine. One prefix serves the
# whole test run: it is made once, by the first test, and every Wine test
# holds the same lock, so that only one Wine server runs at a time.
set(wine_prefix ${CMAKE_BINARY_DIR}/wineprefix)
set(wine_environment
  WINEPREFIX=${wine_prefix}
  WINEDEBUG=-all
  # No Mono or Gecko installer: these programs need neither.
  WINEDLLOVERRIDES=mscoree,mshtml=
)

add_test(NAME wine_prefix
  COMMAND sh -c "wineboot --init && wineserver --wait")
set_tests_properties(wine_prefix PROPERTIES
  FIXTURES_SETUP wine ENVIRONMENT "${wine_environment}" RESOURCE_LOCK wineserver)

if(SYSLOGTEST_UNIT_TESTS)
  # One run of all the unit tests; should any of them skip, the run is
  # listed as skipped, so that no skip reads as a pass.
  add_test(NAME unit_tests COMMAND unit_tests)
  add_test(NAME files_tests COMMAND files_tests)
  set_tests_properties(unit_tests files_tests PROPERTIES
    FIXTURES_REQUIRED wine ENVIRONMENT "${wine_environment}" RESOURCE_LOCK wineserver
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
endif()
if(NOT SYSLOGTEST_PROGRAM_TESTS)
  return()
endif()

# A DLL named like the socket library, to be planted beside the program,
# and a program that loads that library by its bare name, to show that the
# planted one would be found.
add_library(planted_ws2_32 SHARED wine/planted_ws2_32.cpp)
set_target_properties(planted_ws2_32 PROPERTIES PREFIX "" OUTPUT_NAME ws2_32)
target_link_options(planted_ws2_32 PRIVATE -Wl,--kill-at -static-libgcc)
add_executable(load_by_name wine/load_by_name.cpp)
# And a program that runs another with the console's input as its output.
add_executable(console_input_as_output wine/console_input_as_output.cpp)

include(${CMAKE_CURRENT_SOURCE_DIR}/e2e/Receivers.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/e2e/PythonTests.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/OtherCollectorProgram.cmake)
set(e2e_args --program $<TARGET_FILE:syslogtest> --stamp $<TARGET_FILE:syslogtest-stamp> --wine
    --check $<TARGET_FILE:syslogtest-check> --other-collector $<TARGET_FILE:syslogtest-other-collector> ${SYSLOGTEST_OTHER_COLLECTOR})
syslogtest_add_python_tests(NAME e2e_syslogtest FILE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_syslogtest.py
  ARGS ${e2e_args})
# Each tool stamps the other platform's program too: the Linux program and
# tool of the test preset's build, where it has been built.
set(SYSLOGTEST_LINUX_BUILD ${PROJECT_SOURCE_DIR}/build/test CACHE PATH
    "A Linux build whose program and stamp tool the Windows ones are compared with")
syslogtest_add_python_tests(NAME e2e_stamp FILE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_stamp.py
  ARGS ${e2e_args} --other-program ${SYSLOGTEST_LINUX_BUILD}/src/syslogtest
       --other-stamp ${SYSLOGTEST_LINUX_BUILD}/src/syslogtest-stamp)
syslogtest_add_python_tests(NAME e2e_collector FILE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_collector.py
  ARGS ${e2e_args} --receivers ${receivers_root})
syslogtest_add_python_tests(NAME e2e_check FILE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_check.py ARGS ${e2e_args})
syslogtest_add_python_tests(NAME e2e_names FILE ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_names.py ARGS ${e2e_args})
set_tests_properties(${e2e_syslogtest_tests} ${e2e_stamp_tests} ${e2e_collector_tests} ${e2e_check_tests}
                     ${e2e_names_tests} PROPERTIES
  FIXTURES_REQUIRED "wine;receivers" RESOURCE_LOCK wineserver
  ENVIRONMENT "${wine_environment};SYSLOGTEST_PLANTED_DLL=$<TARGET_FILE:planted_ws2_32>;SYSLOGTEST_LOAD_BY_NAME=$<TARGET_FILE:load_by_name>;SYSLOGTEST_CONSOLE_INPUT_AS_OUTPUT=$<TARGET_FILE:console_input_as_output>")

# For the fault suite: a socket library that lacks a function the program
# needs.
add_library(ws2_32_without_sendto SHARED wine/planted_ws2_32.cpp)
target_compile_definitions(ws2_32_without_sendto PRIVATE WITHOUT_SENDTO)
set_target_properties(ws2_32_without_sendto PROPERTIES
  PREFIX "" OUTPUT_NAME ws2_32 LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/without-sendto
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/without-sendto
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/without-sendto)
target_link_options(ws2_32_without_sendto PRIVATE -Wl,--kill-at -static-libgcc)

# For the fault suite: the program with an allocator that fails where it
# is told to. A test build only; the shipped program has no such hook.
enable_language(C)
add_executable(syslogtest-failing-malloc ${PROJECT_SOURCE_DIR}/src/testrun/main.cpp wine/failing_malloc.c)
target_link_libraries(syslogtest-failing-malloc PRIVATE testrun)
target_link_options(syslogtest-failing-malloc PRIVATE -Wl,--wrap=malloc,--wrap=calloc,--wrap=realloc,--wrap=exit,--wrap=main)

add_test(NAME faults
  COMMAND ${SYSLOGTEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/faults/wine_fault_suite.py --wine
          --program $<TARGET_FILE:syslogtest> --failing-malloc $<TARGET_FILE:syslogtest-failing-malloc>
          --failing-library $<TARGET_FILE:planted_ws2_32> --library-without-sendto $<TARGET_FILE:ws2_32_without_sendto>
          --stamp $<TARGET_FILE:syslogtest-stamp>)
set_tests_properties(faults PROPERTIES
  FIXTURES_REQUIRED wine RESOURCE_LOCK wineserver ENVIRONMENT "${wine_environment}")

# The oldest Windows the programs state, and every import they make no newer.
add_test(NAME windows_version
  COMMAND ${SYSLOGTEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/wine/check_windows_version.py
          --objdump ${CMAKE_OBJDUMP} --table ${CMAKE_CURRENT_SOURCE_DIR}/wine/windows_imports.txt
          --minimum ${SYSLOGTEST_WINDOWS_MINIMUM_MAJOR}.${SYSLOGTEST_WINDOWS_MINIMUM_MINOR}
          $<TARGET_FILE:syslogtest> $<TARGET_FILE:syslogtest-stamp> $<TARGET_FILE:syslogtest-check>)

add_test(NAME executable
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:syslogtest> -DOBJDUMP=${CMAKE_OBJDUMP}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/wine/check_executable.cmake)

# The zip for Windows users: the programs and the README, nothing else;
# the README with Windows line ends only; its checksum beside it.
add_test(NAME package_zip
  COMMAND sh -c "rm -rf '${CMAKE_BINARY_DIR}/packages' \
    && cpack --config '${CMAKE_BINARY_DIR}/CPackConfig.cmake' -B '${CMAKE_BINARY_DIR}/packages' >/dev/null \
    && cd '${CMAKE_BINARY_DIR}/packages' && sha256sum -c syslogtest-${PROJECT_VERSION}-win32.zip.sha256 \
    && '${SYSLOGTEST_PYTHON}' -c 'import re, sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); names = sorted(z.namelist()); \
text = z.read(\"README.txt\"); \
sys.exit(\"zip holds %s\" % names if names != [\"README.txt\", \"syslogtest-check.exe\", \"syslogtest-stamp.exe\", \"syslogtest.exe\"] \
else \"README.txt has a line end without its carriage return\" if re.search(rb\"(?<!\\r)\\n\", text) or b\"\\r\\n\" not in text \
else None)' syslogtest-${PROJECT_VERSION}-win32.zip")

# The program built for another collector and port, as the build options
# SYSLOGTEST_COLLECTOR and SYSLOGTEST_PORT make it, for the tests of where
# it sends: 127.4.3.2 and port 1514, whose two bytes differ (0x05EA), so
# that a port read or sent in the wrong byte order shows. Its own record
# is compiled into it, so that the library's one is never linked.
set(SYSLOGTEST_OTHER_COLLECTOR 127.4.3.2:1514)
syslogtest_check_dotted_quad(127.4.3.2 other_collector_text)
add_executable(syslogtest-other-collector
  ${PROJECT_SOURCE_DIR}/src/testrun/main.cpp ${PROJECT_SOURCE_DIR}/src/collector/destination.cpp)
target_include_directories(syslogtest-other-collector PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(syslogtest-other-collector PRIVATE
  "SYSLOGTEST_COLLECTOR_HOST=\"${other_collector_text}\"" SYSLOGTEST_PORT=1514)
target_link_libraries(syslogtest-other-collector PRIVATE testrun)

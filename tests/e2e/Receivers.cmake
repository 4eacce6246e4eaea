# The receivers besides rsyslog, from their Debian packages unpacked into
# the build folder, once, as the fixture of the collector tests.
set(receivers_root ${CMAKE_BINARY_DIR}/receivers)
add_test(NAME receivers_unpacked COMMAND ${CMAKE_CURRENT_LIST_DIR}/unpack-receivers ${receivers_root})
set_tests_properties(receivers_unpacked PROPERTIES FIXTURES_SETUP receivers)

# The portable program needs nothing of the machine: it runs in a root that
# holds nothing but it (and the emulator, where one runs it).
set(run_in_root ${SYSLOGTEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/portable/run_in_root.py
    --program $<TARGET_FILE:syslogtest>)
if(SYSLOGTEST_QEMU)
  list(APPEND run_in_root --emulator ${SYSLOGTEST_QEMU})
endif()
add_test(NAME empty_root COMMAND ${run_in_root})

if(NOT CMAKE_CROSSCOMPILING)
  # And on an older distribution, with that one's locale files: Debian 11,
  # made once and kept in the build folder.
  set(debian11_root ${CMAKE_BINARY_DIR}/debian11-root)
  add_test(NAME debian11_root_made COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/portable/make_debian11_root.sh ${debian11_root})
  set_tests_properties(debian11_root_made PROPERTIES FIXTURES_SETUP debian11)
  add_test(NAME debian11_root COMMAND ${run_in_root} --root ${debian11_root} --locale de_DE.UTF-8)
  set_tests_properties(debian11_root PROPERTIES FIXTURES_REQUIRED debian11)
endif()

# Its tarball and RPM: what they hold, rpmlint, and the RPM installed into
# an empty root, where the program it put there runs.
set(package_args --build ${CMAKE_BINARY_DIR} --rpmlint-config ${CMAKE_CURRENT_SOURCE_DIR}/portable/rpmlint.toml
    --rpmlintrc ${CMAKE_CURRENT_SOURCE_DIR}/portable/rpmlintrc)
if(SYSLOGTEST_QEMU)
  list(APPEND package_args --emulator ${SYSLOGTEST_QEMU})
endif()
if(SYSLOGTEST_PORTABLE_PACKED)
  add_test(NAME portable_packages
    COMMAND ${SYSLOGTEST_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/portable/test_packages.py ${package_args})
endif()

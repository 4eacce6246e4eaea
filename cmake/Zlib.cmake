# zlib, with which syslogtest-check reads gzip files: the system's, whose
# development package scripts/test installs for each machine built for;
# for s390x (SYSLOGTEST_UNPACKED_ZLIB, set by its toolchain), Debian's
# package unpacked into the build folder and linked statically, as there is
# no s390x build of the security update that the other machines' packages
# carry, and a package's version must be the same for every machine.
add_library(zlib INTERFACE)
if(SYSLOGTEST_UNPACKED_ZLIB)
  set(zlib_root ${CMAKE_BINARY_DIR}/zlib-${SYSLOGTEST_UNPACKED_ZLIB})
  execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/unpack-debian-packages ${zlib_root}
            zlib1g-dev:${SYSLOGTEST_UNPACKED_ZLIB}
    RESULT_VARIABLE unpack_failed)
  if(unpack_failed)
    message(FATAL_ERROR "zlib for ${SYSLOGTEST_UNPACKED_ZLIB} could not be fetched from Debian's archive")
  endif()
  target_include_directories(zlib SYSTEM INTERFACE ${zlib_root}/usr/include)
  target_link_libraries(zlib INTERFACE ${zlib_root}/usr/lib/${SYSLOGTEST_TRIPLET}/libz.a)
else()
  target_link_libraries(zlib INTERFACE z)
endif()

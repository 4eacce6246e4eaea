# The libraries with which syslogtest-check reads compressed files: zlib
# for gzip everywhere; liblzma, libbz2 and libzstd for xz, bzip2 and zstd
# on Linux. Each is the system's, whose development package scripts/test
# installs for each machine built for; for s390x (SYSLOGTEST_UNPACKED_LIBRARIES,
# set by its toolchain), Debian's packages unpacked into the build folder
# and linked statically, as there is no s390x build of the security updates
# that the other machines' packages carry, and a package's version must be
# the same for every machine. The Windows build reads gzip only, with
# Debian's MinGW zlib.
add_library(compression INTERFACE)
if(WIN32)
  target_link_libraries(compression INTERFACE z)
elseif(SYSLOGTEST_UNPACKED_LIBRARIES)
  set(unpacked_root ${CMAKE_BINARY_DIR}/compression-${SYSLOGTEST_UNPACKED_LIBRARIES})
  execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/unpack-debian-packages ${unpacked_root}
            zlib1g-dev:${SYSLOGTEST_UNPACKED_LIBRARIES} liblzma-dev:${SYSLOGTEST_UNPACKED_LIBRARIES}
            libbz2-dev:${SYSLOGTEST_UNPACKED_LIBRARIES} libzstd-dev:${SYSLOGTEST_UNPACKED_LIBRARIES}
    RESULT_VARIABLE unpack_failed)
  if(unpack_failed)
    message(FATAL_ERROR "the compression libraries for ${SYSLOGTEST_UNPACKED_LIBRARIES} could not be fetched from Debian's archive")
  endif()
  set(unpacked_lib ${unpacked_root}/usr/lib/${SYSLOGTEST_TRIPLET})
  target_include_directories(compression SYSTEM INTERFACE ${unpacked_root}/usr/include)
  target_link_libraries(compression INTERFACE ${unpacked_lib}/libz.a ${unpacked_lib}/liblzma.a
                        ${unpacked_lib}/libbz2.a ${unpacked_lib}/libzstd.a)
else()
  target_link_libraries(compression INTERFACE z lzma bz2 zstd)
endif()

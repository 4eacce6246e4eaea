# What `cmake --install` puts where, and the packages CPack makes of it: a
# Debian package from the Linux build, a tarball and an RPM from the
# portable one, a zip from the Windows one.
option(SYSLOGTEST_DEBIAN_PACKAGE "Install as the Debian package wants it (compressed manual, copyright, changelog)" OFF)

set(CPACK_PACKAGE_NAME syslogtest)
set(CPACK_PACKAGE_VENDOR "The syslogtest developers")
set(CPACK_PACKAGE_CONTACT "syslogtest developers <syslogtest@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "send one test message of each syslog severity to a collector")
set(CPACK_PACKAGE_DESCRIPTION
  "syslogtest checks that a syslog collector receives and classifies messages.\n"
  "It sends eight UDP datagrams to the collector chosen when it was built, or\n"
  "stamped into it since with syslogtest-stamp, one for each severity from\n"
  "0 (emergency) to 7 (debug), with facility 0, and reports Done, or exactly\n"
  "what failed. syslogtest-check reads what the collector filed and tells\n"
  "whether all eight arrived, and how each was classified.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_STRIP_FILES ON)
# Modes as Debian has them whatever the packer's umask, then the strip.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackModes.cmake ${PROJECT_SOURCE_DIR}/cmake/StripLikeDebian.cmake)
set(CPACK_SYSLOGTEST_STRIP ${CMAKE_STRIP})  # the build's own, for its architecture
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/NormalizePackages.cmake)
configure_file(cmake/CPackProjectConfig.cmake.in ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)

# A SHA-256 file beside each package, for `sha256sum -c`.
set(CPACK_PACKAGE_CHECKSUM SHA256)

if(WIN32)
  install(TARGETS syslogtest syslogtest-stamp syslogtest-check RUNTIME DESTINATION .)
  # In Windows's line ends, which Notepad before Windows 10 needs.
  configure_file(docs/windows/README.txt ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME syslogtest-${PROJECT_VERSION}-win32)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
  install(TARGETS syslogtest syslogtest-stamp syslogtest-check RUNTIME DESTINATION bin)

  # The manual names the collector this build sends to.
  set(manuals syslogtest.1 syslogtest-stamp.1 syslogtest-check.1)
  foreach(manual IN LISTS manuals)
    configure_file(docs/${manual}.in ${CMAKE_BINARY_DIR}/${manual} @ONLY)
  endforeach()
  if(SYSLOGTEST_DEBIAN_PACKAGE OR SYSLOGTEST_PORTABLE)
    set(doc_dir share/doc/syslogtest)
    foreach(file IN LISTS manuals ITEMS changelog)
      if(file STREQUAL "changelog")
        set(source ${PROJECT_SOURCE_DIR}/docs/debian/changelog)
      else()
        set(source ${CMAKE_BINARY_DIR}/${file})
      endif()
      add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}.gz
        COMMAND gzip -9nc ${source} > ${CMAKE_BINARY_DIR}/${file}.gz
        DEPENDS ${source} VERBATIM)
      list(APPEND compressed ${CMAKE_BINARY_DIR}/${file}.gz)
    endforeach()
    add_custom_target(compressed_docs ALL DEPENDS ${compressed})
    install(FILES ${CMAKE_BINARY_DIR}/syslogtest.1.gz ${CMAKE_BINARY_DIR}/syslogtest-stamp.1.gz
                  ${CMAKE_BINARY_DIR}/syslogtest-check.1.gz DESTINATION share/man/man1)
    # The user guide, not the contributors' README.
    install(FILES docs/user-guide.md DESTINATION ${doc_dir})
    if(NOT SYSLOGTEST_PORTABLE)
      install(FILES ${CMAKE_BINARY_DIR}/changelog.gz docs/debian/copyright DESTINATION ${doc_dir})
    endif()
  else()
    install(FILES ${CMAKE_BINARY_DIR}/syslogtest.1 ${CMAKE_BINARY_DIR}/syslogtest-stamp.1
                  ${CMAKE_BINARY_DIR}/syslogtest-check.1 DESTINATION share/man/man1)
  endif()

  if(SYSLOGTEST_PORTABLE)
    include(${PROJECT_SOURCE_DIR}/cmake/PortablePackages.cmake)
  else()
    set(CPACK_GENERATOR DEB)
  endif()
  if(SYSLOGTEST_DEBIAN_ARCH)
    # A cross build: the package is for the machine it was built for.
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${SYSLOGTEST_DEBIAN_ARCH})
  endif()
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION net)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()

include(CPack)

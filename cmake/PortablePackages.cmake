# The portable program's packages: a tarball for any Linux, and an RPM for
# the distributions that install RPMs; none for s390x, which is built only
# to be tested.
#   machine    tarball  RPM
#   x86_64     x86_64   x86_64
#   aarch64    aarch64  aarch64
#   arm        armhf    armv7hl
#   i686       i686     i686
#   s390x      (s390x)  -
set(portable_arch ${CMAKE_SYSTEM_PROCESSOR})
set(rpm_arch ${CMAKE_SYSTEM_PROCESSOR})
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  set(portable_arch armhf)
  set(rpm_arch armv7hl)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
  set(portable_arch i686)
  set(rpm_arch i686)
elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL "s390x")
  set(rpm_arch "")
endif()

set(CPACK_PACKAGE_FILE_NAME syslogtest-${PROJECT_VERSION}-linux-${portable_arch})
if(rpm_arch)
  set(CPACK_GENERATOR TGZ RPM)
  set(SYSLOGTEST_PORTABLE_PACKED ON)
else()
  # Only for trying it out by hand: the tests pack nothing for it.
  set(CPACK_GENERATOR TGZ)
  set(SYSLOGTEST_PORTABLE_PACKED OFF)
endif()

set(CPACK_RPM_PACKAGE_ARCHITECTURE ${rpm_arch})
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE "LicenseRef-Proprietary")
set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
set(CPACK_RPM_PACKAGE_SUMMARY "Send one test message of each syslog severity to a collector")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
# rpm would have it need rtld(GNU_HASH), a dynamic loader's feature, for
# the dynamic section a static PIE has; it needs nothing at all.
set(CPACK_RPM_PACKAGE_AUTOREQ OFF)
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_SOURCE_DIR}/docs/rpm/changelog)
# The folders it shares with every other package are not its own.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1)
# The same bytes from the same commit: the commit's time for the build time
# and every file, no build host, and nothing done to the files by rpmbuild
# after CPack has stripped them with the build's own tools.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${CPACK_PACKAGE_CONTACT}
%define _buildhost reproducible
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _build_id_links none
%define debug_package %{nil}
%define __os_install_post %{nil}")

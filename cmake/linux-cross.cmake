# What the Linux cross builds share: Debian's cross compiler for the
# triplet that the per-architecture toolchain file names, its C library,
# and qemu-user to run what is built, where the machine cannot run it.
#   SYSLOGTEST_TRIPLET      aarch64-linux-gnu, ...
#   SYSLOGTEST_DEBIAN_ARCH  arm64, ...: the architecture of the package
#   SYSLOGTEST_QEMU         qemu-aarch64-static, ...; empty to run natively
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${SYSLOGTEST_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${SYSLOGTEST_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${SYSLOGTEST_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(SYSLOGTEST_QEMU)
  # The cross compiler's own C library first, so that no package of the
  # foreign architecture is needed to run the tests.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SYSLOGTEST_QEMU} -L /usr/${SYSLOGTEST_TRIPLET})
endif()

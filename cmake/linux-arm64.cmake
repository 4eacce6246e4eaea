# Debian's arm64: 64-bit ARM boards and servers. Tests run under qemu-user.
set(SYSLOGTEST_TRIPLET aarch64-linux-gnu)
set(SYSLOGTEST_DEBIAN_ARCH arm64)
set(SYSLOGTEST_QEMU qemu-aarch64-static)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

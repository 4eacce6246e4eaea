# Debian's armhf: 32-bit ARM with hardware floating point, such as most
# Raspberry Pi boards. Tests run under qemu-user.
set(SYSLOGTEST_TRIPLET arm-linux-gnueabihf)
set(SYSLOGTEST_DEBIAN_ARCH armhf)
set(SYSLOGTEST_QEMU qemu-arm-static)
set(CMAKE_SYSTEM_PROCESSOR armv7)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

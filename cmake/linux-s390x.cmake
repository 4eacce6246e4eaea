# Debian's s390x: big-endian, built and tested to show that nothing assumes
# a little-endian machine. Tests run under qemu-user.
set(SYSLOGTEST_TRIPLET s390x-linux-gnu)
set(SYSLOGTEST_DEBIAN_ARCH s390x)
set(SYSLOGTEST_QEMU qemu-s390x-static)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(SYSLOGTEST_UNPACKED_LIBRARIES s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

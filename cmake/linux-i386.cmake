# Debian's i386: 32-bit PCs. Tests run natively, with Debian's i386 C
# library.
set(SYSLOGTEST_TRIPLET i686-linux-gnu)
set(SYSLOGTEST_DEBIAN_ARCH i386)
set(SYSLOGTEST_QEMU "")
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

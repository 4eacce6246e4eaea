# Cross-compiles the 32-bit Windows console program with Debian's MinGW-w64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

# The program runs one thread and is built for the runtime's win32 thread
# model: its locks take no memory. The posix model's locks are allocated
# on first use, and when that fails the C++ runtime recurses until the
# stack overflows. GoogleTest needs std::mutex, which only the posix model
# has, so the unit tests are built with that (SYSLOGTEST_MINGW_THREADS).
if(NOT DEFINED SYSLOGTEST_MINGW_THREADS)
  set(SYSLOGTEST_MINGW_THREADS win32)
endif()
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-${SYSLOGTEST_MINGW_THREADS})
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-${SYSLOGTEST_MINGW_THREADS})
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and the thread library go into the executable, so
# that it runs on a bare Windows without any MinGW DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)

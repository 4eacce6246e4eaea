# The portable Linux programs: linked statically, so that they need no
# dynamic loader and no shared library, and start on any Linux of their
# machine, whatever its C library. Where the toolchain has the start files
# for it, a static PIE, which the kernel loads at a random address.
option(SYSLOGTEST_PORTABLE "Link the Linux programs statically, to run on any distribution" OFF)

if(SYSLOGTEST_PORTABLE AND NOT WIN32)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -static-pie SYSLOGTEST_STATIC_PIE)
  if(SYSLOGTEST_STATIC_PIE)
    set(static_link -static-pie)
  else()
    set(static_link -static)
  endif()
  # Programs only: the fault suite's preload library stays a shared one.
  add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:${static_link}>)
endif()

# Protection for everything this project builds, in one place.
#
# On Linux: the flags Debian builds its own packages with when all
# hardening features are on (DEB_BUILD_MAINT_OPTIONS=hardening=+all):
# stack protector, _FORTIFY_SOURCE, stack-clash protection, format
# security, PIE, full RELRO and immediate binding. Control-flow protection
# (-fcf-protection) is left out: Debian 12's C library start files carry no
# CET marking, so the program could not be marked as protected anyway.
#
# On Windows: ASLR with the relocations it needs, DEP, and no SEH, since
# nothing in the program registers an SEH handler (C++ errors unwind by the
# DWARF tables).
#
# Either way: no build path and no time of building in what is made.
option(SYSLOGTEST_HARDEN "Build with the platform's hardening flags" ON)

# Paths inside the objects (debug information, assertion texts) read from
# the source and build folders, wherever those are.
add_compile_options(
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")

if(WIN32)
  # No link time stamp in the PE header.
  add_link_options(-Wl,--no-insert-timestamp)
  if(SYSLOGTEST_HARDEN)
    add_link_options(-Wl,--dynamicbase -Wl,--enable-reloc-section -Wl,--nxcompat -Wl,--no-seh)
  endif()
else()
  # Large files, and a clock that reads right past 2038, on 32-bit machines
  # too; on 64-bit ones nothing changes.
  add_compile_definitions(_FILE_OFFSET_BITS=64 _TIME_BITS=64)
endif()

if(NOT WIN32 AND SYSLOGTEST_HARDEN)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  if(NOT SYSLOGTEST_PORTABLE)
    # PIE links; a portable program is linked as a static PIE instead,
    # and -pie beside -static-pie makes a program that crashes as it starts.
    include(CheckPIESupported)
    check_pie_supported()
  endif()
  # FORTIFY needs the optimiser; every build type that builds the program
  # has it, but a plain debug build would only warn.
  add_compile_options(
    -fstack-protector-strong
    -fstack-clash-protection
    -Wformat -Werror=format-security
    -Wdate-time
    "$<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>")
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()

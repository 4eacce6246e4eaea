# Run by cpack on the packages it has made. The members of a .deb carry the
# file modes they had on disk, which follow the umask of whoever packed
# them; they are set to 0644, as dpkg-deb writes them, so that the package
# is the same bytes under any umask.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${package}" size)
  set(header 8)  # after "!<arch>\n"; each member has a 60-byte header
  while(header LESS size)
    math(EXPR size_field "${header} + 48")
    file(READ "${package}" member_size OFFSET ${size_field} LIMIT 10)
    string(STRIP "${member_size}" member_size)
    math(EXPR mode_field "${header} + 40")
    execute_process(
      COMMAND sh -c "printf '%-8s' 100644 | dd of='${package}' bs=1 seek=${mode_field} conv=notrunc status=none"
      COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR header "${header} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()

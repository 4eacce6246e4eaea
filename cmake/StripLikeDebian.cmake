# Run by cpack on what it is about to pack: takes out of the program what
# Debian's own packaging takes out, the compiler's notes in .comment and
# .note, beyond the symbols that CPACK_STRIP_FILES already removed.
if(CPACK_GENERATOR STREQUAL "DEB")
  file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
  foreach(program IN LISTS programs)
    execute_process(COMMAND ${CPACK_SYSLOGTEST_STRIP} --remove-section=.comment --remove-section=.note "${program}"
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()

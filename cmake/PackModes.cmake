# Run by cpack on what it is about to pack: folders and programs 0755,
# everything else 0644, as Debian packs them, whatever the umask of whoever
# built and packed them.
execute_process(COMMAND chmod -R u=rwX,go=rX "${CPACK_TEMPORARY_INSTALL_DIRECTORY}" COMMAND_ERROR_IS_FATAL ANY)

# nlohmann's JSON library, with which syslogtest-check reads a store's
# records: header-only, from Debian's nlohmann-json3-dev, the same headers
# for every machine built for. Only its own folder goes on the include
# path, seen through a link in the build folder: /usr/include itself would
# bring this machine's C library into a cross build.
set(json_headers /usr/include/nlohmann)
if(NOT EXISTS ${json_headers}/json.hpp)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install Debian's nlohmann-json3-dev")
endif()
set(json_root ${CMAKE_BINARY_DIR}/json-include)
file(MAKE_DIRECTORY ${json_root})
file(CREATE_LINK ${json_headers} ${json_root}/nlohmann SYMBOLIC)
add_library(json INTERFACE)
target_include_directories(json SYSTEM INTERFACE ${json_root})

#include <limits.h>
#include <unistd.h>

#include <cstring>

#include "runtime/computer_name.h"

namespace runtime {

bool QueryComputerName(char* buffer, std::uint32_t* size) {
  char name[HOST_NAME_MAX + 1] = {};
  // The whole buffer: a name of HOST_NAME_MAX characters needs the last
  // byte for its terminator.
  if (gethostname(name, sizeof name) != 0 || name[HOST_NAME_MAX] != '\0') {
    *size = 0;
    return false;
  }
  const std::size_t length = std::strlen(name);
  if (length + 1 > *size) {
    *size = static_cast<std::uint32_t>(length + 1);
    return false;
  }
  std::memcpy(buffer, name, length + 1);
  *size = static_cast<std::uint32_t>(length);
  return true;
}

}  // namespace runtime

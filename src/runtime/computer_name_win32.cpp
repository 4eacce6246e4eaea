/*
 * Hands the query to GetComputerNameA, whose length contract QueryComputerName takes as its own.
 */
#include <windows.h>

#include "runtime/computer_name.h"

namespace runtime {

bool QueryComputerName(char* buffer, std::uint32_t* size) {
  DWORD length = *size;
  const bool found = GetComputerNameA(buffer, &length) != 0;
  *size = length;
  return found;
}

}  // namespace runtime

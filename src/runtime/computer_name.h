// The machine's name, through a call with the contract of the Windows one.
#pragma once

#include <cstdint>

namespace runtime {

// Copies the computer name and a terminator into buffer, which holds *size
// characters. On success sets *size to the name's length without the
// terminator and returns true; when the buffer is too small, sets *size to
// the length needed with the terminator, leaves the buffer alone and
// returns false.
bool QueryComputerName(char* buffer, std::uint32_t* size);

}  // namespace runtime

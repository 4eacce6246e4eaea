/*
 * Waits by passing the milliseconds to the Windows Sleep call.
 */
#include <windows.h>

#include "runtime/pause.h"

namespace runtime {

void Pause(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

}  // namespace runtime

/*
 * Gives console output the Windows standard streams: a handle counts as a console when it has a
 * console mode, and writes repeat until all the text is out.
 */
#include <windows.h>

#include "runtime/console_streams.h"

namespace runtime {

namespace {

HANDLE Handle(StandardStream stream) {
  return GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

}  // namespace

void PrepareStandardStreams() {}

bool IsConsole(StandardStream stream) {
  DWORD mode;
  return GetConsoleMode(Handle(stream), &mode) != 0;
}

int WriteStandardStream(StandardStream stream, std::string_view text) noexcept {
  const HANDLE handle = Handle(stream);
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
      return static_cast<int>(GetLastError());
    }
    // A write that accepts nothing would loop forever, so it is reported as a full disk.
    if (written == 0) return ERROR_DISK_FULL;
    text.remove_prefix(written);
  }
  return 0;
}

}  // namespace runtime

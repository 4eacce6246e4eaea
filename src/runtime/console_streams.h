// What the console output needs of the platform: the standard streams.
#pragma once

#include <string_view>

namespace runtime {

enum class StandardStream { kOutput, kError };

// Called once before anything is written.
void PrepareStandardStreams();

// Whether the stream is an interactive console rather than a file or pipe.
bool IsConsole(StandardStream stream);

// Writes all of text. Returns 0, or the Windows error code of the failure.
int WriteStandardStream(StandardStream stream, std::string_view text) noexcept;

// POSIX systems only: the Windows error code for an errno value, as
// EInOutError carries it (one without a code passes as it is).
int InOutCodeFromErrno(int error);

}  // namespace runtime

// Standard output as the program's console.
#pragma once

#include <string_view>

namespace runtime {

// Prepares the standard streams before anything is written: a reader that
// goes away must show up as a failed write, not end the process.
void PrepareConsole();

// Writes text and "\r\n". On a console the line goes out at once and a
// failure raises EInOutError; otherwise it is held until
// FlushStandardOutput().
void WriteConsoleLine(std::string_view text);

// Writes whatever is held for standard output; failures are ignored, as
// nothing is left to report them to.
void FlushStandardOutput() noexcept;

// Writes text to standard error at once, whole, ignoring failures.
void WriteStandardError(std::string_view text) noexcept;

}  // namespace runtime

// The report written for an error that nothing caught.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace runtime {

// "Exception <kind> in module <module> at <offset>.\r\n<message>[.]\r\n\r\n":
// offset in eight upper-case hex digits, and a full stop added when the
// message is not empty and does not already end in one.
std::string UncaughtErrorReport(std::string_view kind, std::string_view module, std::uint32_t offset,
                                std::string_view message);

// The running executable's file name, without its directory.
std::string ModuleFileName();

// Where address lies from the start of the running executable; 0 for null.
std::uint32_t ModuleOffset(const void* address);

// Converts a text from the system's ANSI code page to its OEM one, which
// is what a console shows.
std::string ConvertAnsiToOem(std::string text);

}  // namespace runtime

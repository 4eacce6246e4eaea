// The report written for an error that nothing caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace runtime {

// Writes what standard output holds, then the report of an uncaught error
// to standard error. Uses no heap memory, so that it still works when
// memory has run out, and never fails; raised_at may be null.
void WriteUncaughtErrorReport(std::string_view kind, std::string_view message,
                              const void* raised_at) noexcept;

// Hands the pieces of "Exception <kind> in module <module> at
// <offset>.\r\n<message>[.]\r\n\r\n" to sink, in order: offset in eight
// upper-case hex digits, and a full stop added when the message is not
// empty and does not already end in one.
template <typename Sink>
void ComposeUncaughtErrorReport(std::string_view kind, std::string_view module, std::uint32_t offset,
                                std::string_view message, Sink&& sink) {
  char location[9];
  if (std::snprintf(location, sizeof location, "%08X", static_cast<unsigned>(offset)) != 8)
    location[0] = '\0';
  sink("Exception ");
  sink(kind);
  sink(" in module ");
  sink(module);
  sink(" at ");
  sink(location);
  sink(".\r\n");
  sink(message);
  if (!message.empty() && message.back() != '.') sink(".");
  sink("\r\n\r\n");
}

// Room for a module's path; the name is cut from it.
struct ModulePath {
  char text[4096];
};

// The running executable's file name, without its directory, inside path.
std::string_view ModuleFileName(ModulePath& path) noexcept;

// Where address lies from the start of the running executable; 0 for null.
std::uint32_t ModuleOffset(const void* address) noexcept;

// Converts text in place from the system's ANSI code page to its OEM one,
// which is what a console shows.
void ConvertAnsiToOem(char* text, std::size_t size) noexcept;

}  // namespace runtime

#include <windows.h>

#include <cstdint>
#include <string_view>

#include "runtime/report.h"

// The linker places this at the start of the executable's image. The name
// is the linker's, hence reserved.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace runtime {

std::string_view ModuleFileName(ModulePath& path) noexcept {
  const DWORD length = GetModuleFileNameA(nullptr, path.text, sizeof path.text);
  const std::string_view name(path.text, length);  // at most the buffer, even when cut
  const std::size_t separator = name.find_last_of("\\/");
  return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

std::uint32_t ModuleOffset(const void* address) noexcept {
  if (address == nullptr) return 0;
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                    reinterpret_cast<std::uintptr_t>(&__ImageBase));
}

void ConvertAnsiToOem(char* text, std::size_t size) noexcept {
  if (size != 0) CharToOemBuffA(text, text, static_cast<DWORD>(size));
}

}  // namespace runtime

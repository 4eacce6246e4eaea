#include <windows.h>

#include <cstdint>
#include <string>

#include "runtime/report.h"

// The linker places this at the start of the executable's image.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace runtime {

std::string ModuleFileName() {
  char path[MAX_PATH + 1];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name(path, length);
  const std::size_t separator = name.find_last_of("\\/");
  return separator == std::string::npos ? name : name.substr(separator + 1);
}

std::uint32_t ModuleOffset(const void* address) {
  if (address == nullptr) return 0;
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                    reinterpret_cast<std::uintptr_t>(&__ImageBase));
}

std::string ConvertAnsiToOem(std::string text) {
  if (!text.empty()) CharToOemBuffA(text.data(), text.data(), static_cast<DWORD>(text.size()));
  return text;
}

}  // namespace runtime

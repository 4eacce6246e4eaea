#include <sys/auxv.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/report.h"

// The linker places this at the executable's ELF header, which is where the
// executable was loaded. The name is the linker's, hence reserved.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" const char __ehdr_start[] __attribute__((weak, visibility("hidden")));

namespace runtime {

namespace {

std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string_view ModuleFileName(ModulePath& path) noexcept {
  const ssize_t length = readlink("/proc/self/exe", path.text, sizeof path.text);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof path.text) {
    std::string_view name = BaseName(std::string_view(path.text, static_cast<std::size_t>(length)));
    // The kernel's mark on a program whose file was removed or replaced
    // while it ran; the name is still the one it was started as.
    constexpr std::string_view kDeleted = " (deleted)";
    if (name.size() > kDeleted.size() && name.substr(name.size() - kDeleted.size()) == kDeleted) {
      name.remove_suffix(kDeleted.size());
    }
    return name;
  }
  // Without /proc, the path the program was started by. The auxiliary
  // vector hands pointers over as integers.
  const auto* started_as =
      reinterpret_cast<const char*>(getauxval(AT_EXECFN));  // NOLINT(performance-no-int-to-ptr)
  return started_as != nullptr ? BaseName(started_as) : std::string_view();
}

std::uint32_t ModuleOffset(const void* address) noexcept {
  if (address == nullptr || __ehdr_start == nullptr) return 0;
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                    reinterpret_cast<std::uintptr_t>(__ehdr_start));
}

// Linux consoles show the bytes as they are.
void ConvertAnsiToOem(char* /*text*/, std::size_t /*size*/) noexcept {}

}  // namespace runtime

#include <limits.h>
#include <sys/auxv.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "runtime/report.h"

// The linker places this at the executable's ELF header, which is where the
// executable was loaded.
extern "C" const char __ehdr_start[] __attribute__((weak, visibility("hidden")));

namespace runtime {

namespace {

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ModuleFileName() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof path) {
    std::string name = BaseName(std::string(path, static_cast<std::size_t>(length)));
    const std::string deleted = " (deleted)";
    if (name.size() > deleted.size() &&
        name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0) {
      name.resize(name.size() - deleted.size());
    }
    return name;
  }
  // Without /proc, the path the program was started by.
  const char* started_as = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  return started_as != nullptr ? BaseName(started_as) : std::string();
}

std::uint32_t ModuleOffset(const void* address) {
  if (address == nullptr || __ehdr_start == nullptr) return 0;
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                    reinterpret_cast<std::uintptr_t>(__ehdr_start));
}

// Linux consoles show the bytes as they are.
std::string ConvertAnsiToOem(std::string text) { return text; }

}  // namespace runtime

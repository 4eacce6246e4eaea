#include "files/temporary_name.h"

#include <chrono>
#include <cstdint>

namespace files {

namespace {

// splitmix64: spreads every bit of its input over the whole result.
std::uint64_t Mix(std::uint64_t value) {
  value += 0x9E3779B97F4A7C15U;
  value = (value ^ (value >> 30U)) * 0xBF58476D1CE4E5B9U;
  value = (value ^ (value >> 27U)) * 0x94D049BB133111EBU;
  return value ^ (value >> 31U);
}

}  // namespace

// The letters need not be secret: the file is created exclusively, so a
// name that someone guessed and took is only a name to try again. They
// come from the clock, the stack's place and a count, as the system's
// own random source may be missing or refuse.
std::string TemporaryName() {
  static std::uint64_t calls = 0;
  const int on_the_stack = 0;
  std::uint64_t state =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      Mix(static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())) ^
      Mix(reinterpret_cast<std::uintptr_t>(&on_the_stack)) ^ Mix(++calls);
  // Lower case and digits only: Windows does not tell letter cases apart.
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string name = ".syslogtest-";
  for (int i = 0; i < 8; ++i) {
    state = Mix(state);
    name += kLetters[state % (sizeof kLetters - 1)];
  }
  return name;
}

}  // namespace files

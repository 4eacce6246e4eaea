#include <utility>

#include "runtime/background.h"

namespace runtime {

// This build's C++ runtime has no threads (its locks would allocate), so
// every call runs where it is begun.
struct Background::Worker {};

Background::Background() = default;

Background::~Background() = default;

// NOLINTNEXTLINE(performance-unnecessary-value-param): moved into the thread where there is one
void Background::Begin(std::function<void()> call) {
  try {
    call();
  } catch (...) {
    error_ = std::current_exception();
  }
}

void Background::Finish() {
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void Background::Wait() noexcept { error_ = nullptr; }

}  // namespace runtime

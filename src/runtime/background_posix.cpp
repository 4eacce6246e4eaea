#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "runtime/background.h"

namespace runtime {

namespace {

// Each side looks for the other's turn this long before it sleeps: waking a
// sleeping thread takes longer than reading or scanning a block, most of all
// on a virtual machine.
constexpr std::chrono::microseconds kSpinning{2000};

template <typename Condition>
bool SpinUntil(const Condition& condition) {
  const auto until = std::chrono::steady_clock::now() + kSpinning;
  for (unsigned round = 1;; ++round) {
    if (condition()) return true;
    if (round % 64 == 0 && std::chrono::steady_clock::now() >= until) return false;
  }
}

}  // namespace

struct Background::Worker {
  Worker() {
    try {
      thread = std::thread([this] { Serve(); });
    } catch (const std::system_error&) {
      // No thread to be had: a limit on processes, or no room for its
      // stack. Calls then run where they are begun.
    }
  }

  ~Worker() {
    if (!thread.joinable()) return;
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stop.store(true);
    }
    changed.notify_all();
    thread.join();
  }

  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void Serve() {
    const auto turn = [this] { return begun.load(std::memory_order_acquire) || stop.load(); };
    for (;;) {
      if (!SpinUntil(turn)) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, turn);
      }
      if (!begun.load(std::memory_order_acquire)) return;  // stopped with nothing begun
      try {
        call();
      } catch (...) {
        error = std::current_exception();
      }
      {
        // Under the lock, so that a caller about to sleep sees it.
        const std::lock_guard<std::mutex> lock(mutex);
        begun.store(false, std::memory_order_release);
      }
      changed.notify_all();
    }
  }

  void Begin(std::function<void()> next) {
    call = std::move(next);
    {
      const std::lock_guard<std::mutex> lock(mutex);
      begun.store(true, std::memory_order_release);
    }
    changed.notify_all();
  }

  std::exception_ptr Wait() {
    const auto ended = [this] { return !begun.load(std::memory_order_acquire); };
    if (!SpinUntil(ended)) {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, ended);
    }
    return std::exchange(error, nullptr);
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::atomic<bool> begun{false};  // a call is begun and has not ended
  std::atomic<bool> stop{false};
  std::function<void()> call;  // the thread's while begun, the caller's otherwise
  std::exception_ptr error;    // what the call raised; the same
  std::thread thread;          // last: it starts once the rest is there
};

Background::Background() = default;

Background::~Background() { Wait(); }

void Background::Begin(std::function<void()> call) {
  if (!worker_) {
    try {
      worker_ = std::make_unique<Worker>();
    } catch (const std::bad_alloc&) {
      // No room: this call runs here.
    }
  }
  if (worker_ && worker_->thread.joinable()) {
    worker_->Begin(std::move(call));
    return;
  }
  try {
    call();
  } catch (...) {
    error_ = std::current_exception();
  }
}

void Background::Finish() {
  const std::exception_ptr error =
      worker_ && worker_->thread.joinable() ? worker_->Wait() : std::exchange(error_, nullptr);
  if (error) std::rethrow_exception(error);
}

void Background::Wait() noexcept {
  if (worker_ && worker_->thread.joinable()) static_cast<void>(worker_->Wait());
  error_ = nullptr;
}

}  // namespace runtime

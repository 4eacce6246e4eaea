// Runs one call at a time on a thread of its own while the caller goes on:
// one chunk of a large file is read and scanned while the caller does the
// next.
#pragma once

#include <exception>
#include <functional>
#include <memory>

namespace runtime {

class Background {
 public:
  Background();
  // Waits for the call begun, if any, and ends the thread.
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Begins call, once the one before has been waited for. Where no thread
  // can be had (a limit on processes, or no room for its stack), the call
  // runs here and now, and Finish tells its end all the same.
  void Begin(std::function<void()> call);
  // Waits for the call begun to end, then raises what it raised.
  void Finish();
  // Waits for it to end; what it raised is dropped.
  void Wait() noexcept;

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;  // made on the first call
  std::exception_ptr error_;        // of a call run here
};

// Waits, however its scope is left, for what was begun on helper, so that
// nothing the helper writes into is gone before it ends.
struct Settle {
  Background& helper;
  ~Settle() { helper.Wait(); }
};

}  // namespace runtime

// MinGW's C++ runtime sets up what raising an error needs (per-thread state,
// kept by its emulation of thread-local storage) on the first raise, with
// allocations that abort the process when they fail. One error raised and
// caught before main moves them there: should memory run out then, the
// process ends before anything has been sent or written, not midway.

namespace {

bool PrepareRaising() noexcept {
  try {
    throw 0;  // NOLINT(hicpp-exception-baseclass)
  } catch (int) {
    return true;
  }
}

[[maybe_unused]] const bool kRaisingPrepared = PrepareRaising();

}  // namespace

// A line on standard error, where it is a terminal, that tells how the
// reading goes once it takes more than a moment, and what is awaited.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace check {

class Progress {
 public:
  // Nothing is shown unless shown is true.
  explicit Progress(bool shown);

  void Reading(std::size_t files_done, std::size_t files, std::uint64_t bytes);
  void Waiting(std::chrono::seconds left);
  // Takes the line away before anything else is written.
  void Clear();

  // How long reading goes on before the line appears, and how often it
  // changes.
  static constexpr std::chrono::milliseconds kMoment{500};
  static constexpr std::chrono::milliseconds kInterval{200};

 private:
  void Show(const std::string& text);

  bool shown_;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point last_;
  std::size_t width_ = 0;  // of the line on the terminal
};

}  // namespace check

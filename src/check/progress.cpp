/*
 * Keeps one status line on standard error, rewritten in place by Show after a carriage return.
 * width_ is the length now on the terminal, or 0 when nothing is shown. A shorter text is padded
 * over the old one, and Clear blanks that many columns.
 */
#include "check/progress.h"

#include <cstdio>

#include "check/report.h"

namespace check {

Progress::Progress(bool shown) : shown_(shown), started_(std::chrono::steady_clock::now()), last_(started_) {}

void Progress::Reading(std::size_t files_done, std::size_t files, std::uint64_t bytes) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first line appears as soon as kMoment has passed, and again at once after Clear. Once a
  // line is showing, later changes wait kInterval.
  if (now - started_ < kMoment || (width_ > 0 && now - last_ < kInterval)) return;
  last_ = now;
  Show("reading: " + std::to_string(files_done) + " of " + std::to_string(files) + " files, " +
       ByteCount(bytes));
}

void Progress::Waiting(std::chrono::seconds left) {
  if (!shown_) return;
  Show("waiting for syslogtest's messages: " + std::to_string(left.count()) + " s left");
}

void Progress::Show(const std::string& text) {
  std::string line = "\r" + text;
  if (text.size() < width_) line.append(width_ - text.size(), ' ');
  width_ = text.size();
  static_cast<void>(std::fputs(line.c_str(), stderr));
  static_cast<void>(std::fflush(stderr));
}

void Progress::Clear() {
  if (width_ == 0) return;
  static_cast<void>(std::fputs(("\r" + std::string(width_, ' ') + "\r").c_str(), stderr));
  static_cast<void>(std::fflush(stderr));
  width_ = 0;
}

}  // namespace check

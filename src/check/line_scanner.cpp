#include "check/line_scanner.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "check/message.h"

namespace check {

namespace {

// Sixteen bytes at a time, in the compiler's vectors, which every target
// has (as SIMD where it can): a lane that equals the line end compares as
// all ones, -1.
using Lanes = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t kWidth = sizeof(Lanes);

// Where the last line end of bytes is, or npos. The line a message ends on
// begins a few dozen bytes back: sixteen at a time, from the end.
std::size_t LastLineEnd(std::string_view bytes) {
  std::size_t end = bytes.size();
  for (; end >= kWidth; end -= kWidth) {
    Lanes lanes;
    std::memcpy(&lanes, bytes.data() + end - kWidth, kWidth);
    const auto ends = reinterpret_cast<Lanes>(lanes == '\n');
    std::uint64_t halves[2];
    std::memcpy(halves, &ends, kWidth);
    if ((halves[0] | halves[1]) != 0) break;
  }
  return bytes.substr(0, end).rfind('\n');  // within the last sixteen
}

}  // namespace

std::size_t CountLineEnds(std::string_view bytes) {
  // Each byte's count is added up in its own lane, at most 255 times
  // before the lanes are summed.
  constexpr std::size_t kMostRounds = 255;
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t count = 0;
  std::size_t i = 0;
  while (size - i >= kWidth) {
    Lanes sums{};
    const std::size_t rounds = std::min((size - i) / kWidth, kMostRounds);
    for (std::size_t round = 0; round < rounds; ++round, i += kWidth) {
      Lanes lanes;
      std::memcpy(&lanes, data + i, kWidth);
      sums -= reinterpret_cast<Lanes>(lanes == '\n');
    }
    for (std::size_t lane = 0; lane < kWidth; ++lane) count += sums[lane];
  }
  for (; i < size; ++i) count += data[i] == '\n' ? 1 : 0;
  return count;
}

std::uint64_t VisitMessageLines(std::string_view lines, std::uint64_t line_ends,
                                const LineScanner::Visit& visit) {
  std::uint64_t line = line_ends;
  std::size_t counted = 0;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = lines.find(kMessageEnd, from);
    if (at == std::string_view::npos) break;
    // The line from its start, or from kReach before the message's end.
    const std::size_t floor = at - std::min(at - from, LineScanner::kReach);
    const std::size_t before = LastLineEnd(lines.substr(floor, at - floor));
    const std::size_t line_start = before == std::string_view::npos ? floor : floor + before + 1;
    const std::size_t line_end = std::min(lines.find('\n', at), lines.size());
    line += CountLineEnds(lines.substr(counted, line_start - counted));
    counted = line_start;
    visit(line + 1, lines.substr(line_start, line_end - line_start));
    from = line_end;
  }
  return line + CountLineEnds(lines.substr(counted)) - line_ends;
}

LineScanner::LineScanner(Visit visit, std::size_t block_size)
    : visit_(std::move(visit)), buffer_(block_size + kReach) {}

char* LineScanner::Space() {
  if (start_ > 0 && end_ == buffer_.size()) {
    // Room again: the line begun moves to the front.
    std::memmove(buffer_.data(), buffer_.data() + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  return buffer_.data() + end_;
}

void LineScanner::Filled(std::size_t count) {
  end_ += count;
  filled_ += count;
  // Only the new bytes can hold a line end: the rest held none.
  const std::size_t last_end = std::string_view(buffer_.data() + end_ - count, count).rfind('\n');
  if (last_end != std::string_view::npos) {
    ScanLines(end_ - count + last_end + 1);
  } else if (start_ == 0 && end_ == buffer_.size()) {
    // A line longer than the buffer: this piece of it, then the next,
    // which begins with the end of this one.
    const std::string_view piece(buffer_.data(), end_);
    if (piece.find(kMessageEnd) != std::string_view::npos) visit_(line_ + 1, piece);
    start_ = end_ - kReach;
  }
}

void LineScanner::Finish() {
  if (end_ > start_) ScanLines(end_);
  Restart(0);
}

void LineScanner::Restart(std::uint64_t line_ends) {
  start_ = end_ = 0;
  filled_ = 0;
  line_ = line_ends;
}

void LineScanner::ScanLines(std::size_t until) {
  line_ += VisitMessageLines(std::string_view(buffer_.data() + start_, until - start_), line_, visit_);
  start_ = until;
}

}  // namespace check

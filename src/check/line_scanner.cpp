#include "check/line_scanner.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "check/message.h"

namespace check {

std::size_t CountLineEnds(std::string_view bytes) {
  // Eight bytes at a time: a byte that equals the line end is zero after
  // the exclusive or, and only a zero byte keeps its top bit clear below;
  // each byte's count is added up in its own lane, at most 255 times.
  constexpr std::uint64_t kOnes = 0x0101010101010101U;
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FU;
  constexpr std::uint64_t kLineEnds = kOnes * '\n';
  const char* data = bytes.data();
  const std::size_t size = bytes.size();
  std::size_t count = 0;
  std::size_t i = 0;
  while (size - i >= 8) {
    std::uint64_t lanes = 0;
    for (int round = 0; round < 255 && size - i >= 8; ++round, i += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, data + i, sizeof word);
      const std::uint64_t x = word ^ kLineEnds;
      lanes += (~(((x & kLow7) + kLow7) | x) & (kOnes << 7U)) >> 7U;
    }
    const std::uint64_t pairs = (lanes & 0x00FF00FF00FF00FFU) + ((lanes >> 8U) & 0x00FF00FF00FF00FFU);
    count += static_cast<std::size_t>((pairs * 0x0001000100010001U) >> 48U);
  }
  for (; i < size; ++i) count += data[i] == '\n' ? 1 : 0;
  return count;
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
  const std::string_view block(buffer_.data(), until);
  std::size_t counted = start_;
  std::size_t from = start_;
  for (;;) {
    const std::size_t at = block.find(kMessageEnd, from);
    if (at == std::string_view::npos) break;
    // The line from its start, or from kReach before the message's end.
    const std::size_t floor = at - std::min(at - from, kReach);
    const std::size_t before = block.substr(floor, at - floor).rfind('\n');
    const std::size_t line_start = before == std::string_view::npos ? floor : floor + before + 1;
    const std::size_t line_end = std::min(block.find('\n', at), until);
    Count(counted, line_start);
    counted = line_start;
    visit_(line_ + 1, block.substr(line_start, line_end - line_start));
    from = line_end;
  }
  Count(counted, until);
  start_ = until;
}

void LineScanner::Count(std::size_t from, std::size_t to) {
  if (to > from) line_ += CountLineEnds(std::string_view(buffer_.data() + from, to - from));
}

}  // namespace check

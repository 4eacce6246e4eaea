// Reads a stream of bytes in blocks, in a buffer of fixed size, and hands
// on each line that holds the end of a message, with its number; every
// other line costs a count of its line end and nothing more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace check {

class LineScanner {
 public:
  // Called with each line that holds the end of a message, without its
  // line end, and its number, counted from 1. A line longer than the
  // buffer is handed on in pieces that overlap, each with the line's
  // number, so that a message may be handed on twice.
  using Visit = std::function<void(std::uint64_t line_number, std::string_view line)>;

  explicit LineScanner(Visit visit, std::size_t block_size = kBlockSize);

  // Where the next bytes go, and how many fit there.
  char* Space();
  std::size_t SpaceSize() const { return buffer_.size() - end_; }
  // count bytes were put into Space().
  void Filled(std::size_t count);
  // The stream ends: its last line needs no line end. The scanner is
  // then ready for another stream, or more of this one (Restart).
  void Finish();
  // Begins to read on in a stream after line_ends line ends.
  void Restart(std::uint64_t line_ends);

  // Of what was put in since the start: how many bytes up to and with the
  // last line end, and how many line ends.
  std::uint64_t Consumed() const { return filled_ - (end_ - start_); }
  std::uint64_t LineEnds() const { return line_; }

  static constexpr std::size_t kBlockSize = std::size_t{1} << 20U;
  // How much of a line, at most, is handed on before a message's end, and
  // what each piece of a long line keeps of the one before it: more than
  // the longest message text with what a collector puts in front of it.
  static constexpr std::size_t kReach = 4096;

 private:
  void ScanLines(std::size_t until);

  Visit visit_;
  std::vector<char> buffer_;
  std::size_t start_ = 0;     // the first byte not yet scanned: [start_, end_) holds no line end
  std::size_t end_ = 0;       // past the last byte put in
  std::uint64_t line_ = 0;    // line ends counted before start_
  std::uint64_t filled_ = 0;  // bytes put in since the start
};

// How many line ends the bytes hold.
std::size_t CountLineEnds(std::string_view bytes);

// Calls visit with each line of lines that holds the end of a message, as
// LineScanner hands it on, numbered on after line_ends earlier line ends;
// lines begins at a line's start. Returns how many line ends lines holds.
std::uint64_t VisitMessageLines(std::string_view lines, std::uint64_t line_ends,
                                const LineScanner::Visit& visit);

}  // namespace check

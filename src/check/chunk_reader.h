// The whole lines of a large plain file, a chunk at a time, each read at
// its own offset: so two chunks can be read and scanned at once, each on
// the thread that read it, where its bytes are still in the cache, and
// their messages taken in the order of the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "check/message.h"
#include "files/files.h"

namespace check {

// A message and its line, counted from 1 at the chunk's first line.
struct ChunkMessage {
  std::uint64_t line = 0;
  Sighting sighting;
};

struct Chunk {
  // False where no chunk could be cut there (the file ended or shrank, or a
  // line is longer than a chunk's reach): nothing else then holds.
  bool whole = false;
  std::uint64_t begins = 0;     // where its first line begins
  std::uint64_t ends = 0;       // right after its last line end
  std::uint64_t line_ends = 0;  // how many it holds
  std::vector<ChunkMessage> messages;
};

class ChunkReader {
 public:
  // A chunk's lines begin at the first line start at or after its offset,
  // and end at the first one at or after the next chunk's offset, this far
  // on: so consecutive chunks take every line once.
  static constexpr std::size_t kChunkSize = (std::size_t{1} << 20U) - (std::size_t{64} << 10U);
  // How far past the next chunk's offset its first line may begin. With a
  // chunk, under the longest line LineScanner hands on whole: each line is
  // handed on as it would be.
  static constexpr std::size_t kOverhang = std::size_t{64} << 10U;

  // Reads file, which must outlive it.
  explicit ChunkReader(files::InputFile& file) : file_(&file) {}

  // Reads and scans the chunk at offset, which is known to begin a line
  // where at_line_start. Raises files::FileError.
  void Read(std::uint64_t offset, bool at_line_start, Chunk& chunk);

  // The lines of the chunk last read, until the next is.
  std::string_view Lines() const { return lines_; }

 private:
  files::InputFile* file_;
  std::vector<char> buffer_;
  std::string_view lines_;
};

}  // namespace check

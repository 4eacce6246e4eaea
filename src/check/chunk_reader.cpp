/*
 * Read fills one reused buffer with a chunk plus an overhang, trims it to whole lines and scans
 * them into the caller's Chunk; Lines() views that buffer until the next Read.
 */
#include "check/chunk_reader.h"

#include <algorithm>
#include <utility>

#include "check/line_messages.h"
#include "check/line_scanner.h"

namespace check {

void ChunkReader::Read(std::uint64_t offset, bool at_line_start, Chunk& chunk) {
  chunk.whole = false;
  chunk.messages.clear();
  // Cleared first: the resize below may move the buffer, and an early return must not leave a view
  // of old bytes.
  lines_ = {};
  // The byte before the offset tells whether a line begins there.
  const std::uint64_t from = at_line_start || offset == 0 ? offset : offset - 1;
  const std::size_t next = static_cast<std::size_t>(offset - from) + kChunkSize;  // the next chunk's offset
  buffer_.resize(next + kOverhang);
  std::size_t got = 0;
  while (got < buffer_.size()) {
    const std::size_t more = file_->ReadAt(from + got, buffer_.data() + got, buffer_.size() - got);
    if (more == 0) break;
    got += more;
  }
  const std::string_view bytes(buffer_.data(), got);
  std::size_t first = 0;
  if (from != offset) {
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos) return;
    first = end + 1;
  }
  if (next - 1 >= got) return;
  // The search starts at the byte before the next offset. At offset 0, next is 983040, so a
  // newline at 983039 ends the chunk at 983040 and the line starting there goes to the next chunk.
  const std::size_t last_end = bytes.find('\n', next - 1);
  if (last_end == std::string_view::npos) return;
  const std::size_t last = std::max(first, last_end + 1);
  lines_ = bytes.substr(first, last - first);
  chunk.begins = from + first;
  chunk.ends = from + last;
  chunk.line_ends = VisitMessageLines(lines_, 0, [&chunk](std::uint64_t line, std::string_view text) {
    FindMessages(text, [&chunk, line](Sighting& sighting) {
      // Made in its place, and the sighting moved there once.
      ChunkMessage& kept = chunk.messages.emplace_back();
      kept.line = line;
      kept.sighting = std::move(sighting);
    });
  });
  chunk.whole = true;
}

}  // namespace check

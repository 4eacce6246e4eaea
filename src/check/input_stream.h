// The bytes of an input as a collector meant them: a file as it is, or
// the content of a compressed file (a rotated log), however many streams
// it holds. Which of the two it is, its first bytes tell.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "check/decoder.h"
#include "files/files.h"

namespace check {

class InputStream final : private CompressedSource {
 public:
  // Reads file, which must outlive it, on from where it stands. Only
  // where it may be compressed do its first bytes tell whether it is: the
  // rest of a log that grew is not.
  InputStream(files::InputFile& file, bool may_be_compressed);
  ~InputStream();
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;

  // Up to size bytes of content; 0 at its end. Raises files::FileError or
  // DamagedInput.
  std::size_t Read(char* buffer, std::size_t size);

  // Bytes read from the file itself so far.
  std::uint64_t FileBytes() const;
  // Whether the content is compressed.
  bool Compressed() const;
  // Whether, at its end, the compressed data ended inside a stream, as a
  // file still being written does.
  bool Unfinished() const;

 private:
  std::size_t ReadCompressed(char* buffer, std::size_t size) override;

  files::InputFile* file_;
  std::uint64_t file_bytes_ = 0;
  bool started_;
  std::unique_ptr<Decoder> decoder_;
};

}  // namespace check

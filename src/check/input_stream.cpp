#include "check/input_stream.h"

#include <algorithm>
#include <string_view>

namespace check {

InputStream::InputStream(files::InputFile& file, bool may_be_compressed)
    : file_(&file), started_(!may_be_compressed) {}
InputStream::~InputStream() = default;

std::size_t InputStream::ReadCompressed(char* buffer, std::size_t size) {
  const std::size_t got = file_->Read(buffer, size);
  file_bytes_ += got;
  return got;
}

std::size_t InputStream::Read(char* buffer, std::size_t size) {
  if (decoder_) return decoder_->Read(buffer, size);
  if (started_) return ReadCompressed(buffer, size);
  started_ = true;
  // The first bytes tell, and go to the decoder where they are compressed:
  // no more of them than its buffer holds.
  const std::size_t first = std::min(size, kCompressedBlock);
  std::size_t got = ReadCompressed(buffer, first);
  // A pipe may hand over the first bytes a few at a time; more are waited
  // for only while those could begin a compressed file.
  while (got > 0 && MayBeginCompressed(std::string_view(buffer, got))) {
    const std::size_t more = ReadCompressed(buffer + got, first - got);
    if (more == 0) break;
    got += more;
  }
  decoder_ = DecoderFor(std::string_view(buffer, got), *this);
  return decoder_ ? decoder_->Read(buffer, size) : got;
}

std::uint64_t InputStream::FileBytes() const { return file_bytes_; }

bool InputStream::Compressed() const { return decoder_ != nullptr; }

bool InputStream::Unfinished() const { return decoder_ != nullptr && decoder_->Unfinished(); }

}  // namespace check

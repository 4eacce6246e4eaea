// The content of a compressed input (a rotated log): one decoder for each
// format the check reads, gzip, xz, bzip2 and zstd, behind one interface.
// Which format it is, its first bytes tell, never its name.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace check {

// Compressed data that cannot be read on: corrupt. What came before the
// damage has been read.
class DamagedInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where a decoder takes the compressed bytes from: the file.
class CompressedSource {
 public:
  // Up to size bytes; 0 at the end of the file. Raises files::FileError.
  virtual std::size_t ReadCompressed(char* buffer, std::size_t size) = 0;

 protected:
  ~CompressedSource() = default;
};

class Decoder {
 public:
  virtual ~Decoder() = default;
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Up to size bytes of content; 0 at its end. Raises DamagedInput,
  // files::FileError or std::bad_alloc.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;

  // Whether the data ended inside a stream, as that of a file still being
  // written does (its writer flushed it and goes on).
  bool Unfinished() const { return unfinished_; }

 protected:
  Decoder() = default;
  void SetUnfinished() { unfinished_ = true; }

 private:
  bool unfinished_ = false;
};

// How many compressed bytes a decoder holds at a time.
inline constexpr std::size_t kCompressedBlock = std::size_t{1} << 18U;

// Whether the first bytes of a file, too few to tell, may begin a
// compressed format's.
bool MayBeginCompressed(std::string_view first);

// The most bytes MayBeCompressed looks at.
inline constexpr std::size_t kLongestMagic = 8;

// Whether a file that begins with first may be compressed: they begin
// as a compressed format's, or they are too few to tell.
bool MayBeCompressed(std::string_view first);

// A decoder for the format that the first bytes of a file (at most
// kCompressedBlock of them) show, which it reads first, then the rest
// from source; nothing where they show no compressed format. Raises
// files::FileError for a format that this build does not read.
std::unique_ptr<Decoder> DecoderFor(std::string_view first, CompressedSource& source);

}  // namespace check

// bzip2, with libbz2: streams one after another, as bzip2 itself and
// parallel compressors (pbzip2, lbzip2) write them.
#include <bzlib.h>

#include <new>

#include "check/compressed_buffer.h"
#include "check/decoders.h"

namespace check {

namespace {

// Decompresses bzip2 input, given as its first bytes plus a CompressedSource for more, and
// restarts the decompressor at each stream's end so that streams written one after another read as
// one.
class Bzip2Decoder final : public Decoder {
 public:
  Bzip2Decoder(std::string_view first, CompressedSource& source) : input_(first, source) {
    Start();
    stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(input_.data()));
    stream_.avail_in = static_cast<unsigned>(input_.size());
  }
  ~Bzip2Decoder() override { BZ2_bzDecompressEnd(&stream_); }
  Bzip2Decoder(const Bzip2Decoder&) = delete;
  Bzip2Decoder& operator=(const Bzip2Decoder&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    stream_.next_out = buffer;
    stream_.avail_out = static_cast<unsigned>(size);
    // Loops only until some output is made, so a call may give back fewer than size bytes; it
    // gives back 0 only once the input is used up.
    while (stream_.avail_out == size && !ended_) {
      if (stream_.avail_in == 0) {
        const bool more = input_.Refill();
        stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(input_.data()));
        stream_.avail_in = static_cast<unsigned>(input_.size());
        // An end met inside a stream marks the input unfinished, not damaged; ended_ then makes
        // later calls give back 0 at once.
        if (!more) {
          if (in_stream_) SetUnfinished();
          ended_ = true;
          break;
        }
      }
      if (!in_stream_) {
        // Another stream follows the last one.
        BZ2_bzDecompressEnd(&stream_);
        // Start zeroes stream_, so the unread input is saved and handed to the new decompressor.
        const char* next_in = stream_.next_in;
        const unsigned avail_in = stream_.avail_in;
        Start();
        stream_.next_in = const_cast<char*>(next_in);
        stream_.avail_in = avail_in;
      }
      const int result = BZ2_bzDecompress(&stream_);
      // The bytes after a stream's end stay as input for the next one.
      if (result == BZ_STREAM_END) {
        in_stream_ = false;
      } else if (result == BZ_MEM_ERROR) {
        throw std::bad_alloc();
      } else if (result != BZ_OK) {
        throw DamagedInput("its compressed data is corrupt");
      }
    }
    return size - stream_.avail_out;
  }

 private:
  void Start() {
    // libbz2 takes null allocators as its defaults.
    stream_ = bz_stream{};
    const int started = BZ2_bzDecompressInit(&stream_, 0, 0);
    if (started == BZ_MEM_ERROR) throw std::bad_alloc();
    if (started != BZ_OK) throw DamagedInput("its compressed data is corrupt");
    in_stream_ = true;
  }

  CompressedBuffer input_;
  bz_stream stream_{};
  // True from Start until that stream's BZ_STREAM_END.
  bool in_stream_ = false;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<Decoder> MakeBzip2Decoder(std::string_view first, CompressedSource& source) {
  return std::make_unique<Bzip2Decoder>(first, source);
}

}  // namespace check

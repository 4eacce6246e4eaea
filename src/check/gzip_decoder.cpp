// gzip, with zlib: one member after another, as concatenated rotations and
// rsyslog's zipLevel output make them.
#include <zlib.h>

#include <new>

#include "check/compressed_buffer.h"
#include "check/decoders.h"

namespace check {

namespace {

// zlib's window bits for a gzip stream with its header and trailer.
constexpr int kGzipWindow = 15 + 16;

class GzipDecoder final : public Decoder {
 public:
  GzipDecoder(std::string_view first, CompressedSource& source) : input_(first, source) {
    if (inflateInit2(&stream_, kGzipWindow) != Z_OK) throw std::bad_alloc();
    stream_.next_in = const_cast<Bytef*>(input_.data());
    stream_.avail_in = static_cast<uInt>(input_.size());
  }
  ~GzipDecoder() override { inflateEnd(&stream_); }
  GzipDecoder(const GzipDecoder&) = delete;
  GzipDecoder& operator=(const GzipDecoder&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    stream_.next_out = reinterpret_cast<Bytef*>(buffer);
    stream_.avail_out = static_cast<uInt>(size);
    while (stream_.avail_out == size && !ended_) {
      if (stream_.avail_in == 0 && !Refill()) {
        if (in_member_) SetUnfinished();
        ended_ = true;
        break;
      }
      if (!in_member_ && !StartMember()) break;
      const int result = inflate(&stream_, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        in_member_ = false;
      } else if (result == Z_MEM_ERROR) {
        throw std::bad_alloc();
      } else if (result != Z_OK && result != Z_BUF_ERROR) {
        throw DamagedInput(stream_.msg != nullptr ? stream_.msg : "its compressed data is corrupt");
      }
    }
    return size - stream_.avail_out;
  }

 private:
  bool Refill() {
    const bool more = input_.Refill();
    stream_.next_in = const_cast<Bytef*>(input_.data());
    stream_.avail_in = static_cast<uInt>(input_.size());
    return more;
  }

  // After a member: another one, or zero bytes that pad the file to its
  // end, as tape and some rotations leave it.
  bool StartMember() {
    if (members_ > 0) {
      while (stream_.avail_in > 0 && *stream_.next_in == 0) {
        ++stream_.next_in;
        --stream_.avail_in;
        if (stream_.avail_in == 0 && !Refill()) {
          ended_ = true;
          return false;
        }
      }
      if (inflateReset(&stream_) != Z_OK) throw DamagedInput("its compressed data is corrupt");
    }
    ++members_;
    in_member_ = true;
    return true;
  }

  CompressedBuffer input_;
  z_stream stream_{};
  bool in_member_ = false;
  bool ended_ = false;
  unsigned members_ = 0;
};

}  // namespace

std::unique_ptr<Decoder> MakeGzipDecoder(std::string_view first, CompressedSource& source) {
  return std::make_unique<GzipDecoder>(first, source);
}

}  // namespace check

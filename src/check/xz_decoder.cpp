// xz, with liblzma: streams one after another, as xz itself reads them.
#include <lzma.h>

#include <cstdint>
#include <new>

#include "check/compressed_buffer.h"
#include "check/decoders.h"

namespace check {

namespace {

class XzDecoder final : public Decoder {
 public:
  XzDecoder(std::string_view first, CompressedSource& source) : input_(first, source) {
    // UINT64_MAX sets no memory limit. LZMA_CONCATENATED decodes stream after stream until the
    // input ends, rather than stopping at the first.
    const lzma_ret started = lzma_stream_decoder(&stream_, UINT64_MAX, LZMA_CONCATENATED);
    if (started == LZMA_MEM_ERROR) throw std::bad_alloc();
    if (started != LZMA_OK) throw DamagedInput("its compressed data is corrupt");
    stream_.next_in = input_.data();
    stream_.avail_in = input_.size();
  }
  ~XzDecoder() override { lzma_end(&stream_); }
  XzDecoder(const XzDecoder&) = delete;
  XzDecoder& operator=(const XzDecoder&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    stream_.next_out = reinterpret_cast<std::uint8_t*>(buffer);
    stream_.avail_out = size;
    // The loop runs until some output is made or decoding has ended. A call may therefore return
    // fewer than size bytes, and returns 0 only at the end.
    while (stream_.avail_out == size && !ended_) {
      if (stream_.avail_in == 0 && !at_end_) {
        // Once Refill has nothing more, LZMA_FINISH tells liblzma that no input follows. In
        // concatenated mode that is what lets it report LZMA_STREAM_END, or report LZMA_BUF_ERROR
        // when the input stops inside a stream.
        at_end_ = !input_.Refill();
        stream_.next_in = input_.data();
        stream_.avail_in = input_.size();
      }
      const lzma_ret result = lzma_code(&stream_, at_end_ ? LZMA_FINISH : LZMA_RUN);
      if (result == LZMA_STREAM_END) {
        ended_ = true;
      } else if (result == LZMA_MEM_ERROR) {
        throw std::bad_alloc();
      } else if (result == LZMA_BUF_ERROR && at_end_) {
        SetUnfinished();  // the file ends inside a stream
        ended_ = true;
      } else if (result != LZMA_OK) {
        throw DamagedInput(result == LZMA_FORMAT_ERROR ? "it is not in the xz format"
                                                       : "its compressed data is corrupt");
      }
    }
    // This is the count of bytes written into buffer during this call.
    return size - stream_.avail_out;
  }

 private:
  CompressedBuffer input_;
  lzma_stream stream_ = LZMA_STREAM_INIT;
  bool at_end_ = false;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<Decoder> MakeXzDecoder(std::string_view first, CompressedSource& source) {
  return std::make_unique<XzDecoder>(first, source);
}

}  // namespace check

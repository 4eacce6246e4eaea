// zstd, with libzstd: frames one after another, skippable ones passed over.
#include <zstd.h>
#include <zstd_errors.h>

#include <new>

#include "check/compressed_buffer.h"
#include "check/decoders.h"

namespace check {

namespace {

// The largest window a frame may ask for, as zstd's own command allows by
// default: 128 MiB, so that a hostile frame cannot ask for more.
constexpr int kLargestWindowLog = 27;

class ZstdDecoder final : public Decoder {
 public:
  ZstdDecoder(std::string_view first, CompressedSource& source)
      : input_(first, source), stream_(ZSTD_createDStream()) {
    if (stream_ == nullptr) throw std::bad_alloc();
    ZSTD_DCtx_setParameter(stream_, ZSTD_d_windowLogMax, kLargestWindowLog);
    in_ = {input_.data(), input_.size(), 0};
  }
  ~ZstdDecoder() override { ZSTD_freeDStream(stream_); }
  ZstdDecoder(const ZstdDecoder&) = delete;
  ZstdDecoder& operator=(const ZstdDecoder&) = delete;

  std::size_t Read(char* buffer, std::size_t size) override {
    ZSTD_outBuffer out = {buffer, size, 0};
    while (out.pos == 0 && !ended_) {
      if (in_.pos == in_.size) {
        if (!input_.Refill()) {
          if (in_frame_) SetUnfinished();
          ended_ = true;
          break;
        }
        in_ = {input_.data(), input_.size(), 0};
      }
      const std::size_t result = ZSTD_decompressStream(stream_, &out, &in_);
      if (ZSTD_isError(result) != 0U) {
        if (ZSTD_getErrorCode(result) == ZSTD_error_memory_allocation) throw std::bad_alloc();
        throw DamagedInput(ZSTD_getErrorName(result));
      }
      // 0: a frame ended here; otherwise one goes on.
      in_frame_ = result != 0;
    }
    return out.pos;
  }

 private:
  CompressedBuffer input_;
  ZSTD_DStream* stream_;
  ZSTD_inBuffer in_{};
  bool in_frame_ = true;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<Decoder> MakeZstdDecoder(std::string_view first, CompressedSource& source) {
  return std::make_unique<ZstdDecoder>(first, source);
}

}  // namespace check

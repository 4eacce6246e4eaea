// The compressed bytes a decoder works through: those that told its format
// first, then the file's, a block at a time.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "check/decoder.h"

namespace check {

class CompressedBuffer {
 public:
  CompressedBuffer(std::string_view first, CompressedSource& source)
      : source_(source), bytes_(kCompressedBlock), size_(first.size()) {
    std::memcpy(bytes_.data(), first.data(), first.size());
  }

  const unsigned char* data() const { return bytes_.data(); }
  std::size_t size() const { return size_; }

  // The next block; false at the end of the file.
  bool Refill() {
    size_ = source_.ReadCompressed(reinterpret_cast<char*>(bytes_.data()), bytes_.size());
    return size_ > 0;
  }

 private:
  CompressedSource& source_;
  std::vector<unsigned char> bytes_;
  std::size_t size_;
};

}  // namespace check

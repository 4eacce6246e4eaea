#include "check/input_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace check {

namespace {

constexpr unsigned char kGzipMagic[] = {0x1F, 0x8B};
// zlib's window bits for a gzip stream with its header and trailer.
constexpr int kGzipWindow = 15 + 16;
constexpr std::size_t kCompressedBlock = std::size_t{1} << 18U;

}  // namespace

// zlib's inflation of one gzip member after another.
class InputStream::Inflater {
 public:
  explicit Inflater(InputStream& input) : input_(input), compressed_(kCompressedBlock) {
    if (inflateInit2(&stream_, kGzipWindow) != Z_OK) throw std::bad_alloc();
  }
  ~Inflater() { inflateEnd(&stream_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // The bytes read before compressed data was known to be there.
  void Prime(const char* bytes, std::size_t size) {
    std::memcpy(compressed_.data(), bytes, size);
    stream_.next_in = compressed_.data();
    stream_.avail_in = static_cast<uInt>(size);
  }

  bool Unfinished() const { return unfinished_; }

  std::size_t Read(char* buffer, std::size_t size) {
    stream_.next_out = reinterpret_cast<Bytef*>(buffer);
    stream_.avail_out = static_cast<uInt>(size);
    while (stream_.avail_out == size && !ended_) {
      if (stream_.avail_in == 0 && !Refill()) {
        // Where its writer flushed it and goes on writing (rsyslog's
        // zipLevel, gzip in a pipe): all it holds so far was read.
        unfinished_ = in_member_;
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
    const std::size_t got = input_.ReadFile(reinterpret_cast<char*>(compressed_.data()), compressed_.size());
    stream_.next_in = compressed_.data();
    stream_.avail_in = static_cast<uInt>(got);
    return got > 0;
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

  InputStream& input_;
  std::vector<Bytef> compressed_;
  z_stream stream_{};
  bool in_member_ = false;
  bool ended_ = false;
  bool unfinished_ = false;
  unsigned members_ = 0;
};

InputStream::InputStream(files::InputFile& file, bool may_be_compressed)
    : file_(&file), started_(!may_be_compressed) {}
InputStream::~InputStream() = default;
InputStream::InputStream(InputStream&&) noexcept = default;
InputStream& InputStream::operator=(InputStream&&) noexcept = default;

std::size_t InputStream::ReadFile(char* buffer, std::size_t size) {
  const std::size_t got = file_->Read(buffer, size);
  file_bytes_ += got;
  return got;
}

std::size_t InputStream::Read(char* buffer, std::size_t size) {
  if (inflater_) return inflater_->Read(buffer, size);
  if (started_) return ReadFile(buffer, size);
  started_ = true;
  // The first bytes tell, and go to the inflater where they are
  // compressed: no more of them than its buffer holds.
  const std::size_t first = std::min(size, kCompressedBlock);
  std::size_t got = ReadFile(buffer, first);
  while (got == 1 && static_cast<unsigned char>(buffer[0]) == kGzipMagic[0]) {
    const std::size_t more = ReadFile(buffer + 1, first - 1);  // a pipe may hand over one byte first
    if (more == 0) break;
    got += more;
  }
  if (got < 2 || std::memcmp(buffer, kGzipMagic, 2) != 0) return got;
  inflater_ = std::make_unique<Inflater>(*this);
  inflater_->Prime(buffer, got);
  return inflater_->Read(buffer, size);
}

std::uint64_t InputStream::FileBytes() const { return file_bytes_; }

bool InputStream::Compressed() const { return inflater_ != nullptr; }

bool InputStream::Unfinished() const { return inflater_ != nullptr && inflater_->Unfinished(); }

}  // namespace check

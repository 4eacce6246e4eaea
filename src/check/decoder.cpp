#include "check/decoder.h"

#include <algorithm>

#include "check/decoders.h"
#include "files/files.h"

namespace check {

namespace {

// bzip2's magic goes on with its block size, "1" to "9".
constexpr std::size_t kBzip2Magic = 4;

std::size_t MagicSize(const CompressedFormat& format) {
  return format.name == "bzip2" ? kBzip2Magic : format.magic.size();
}

}  // namespace

bool MayBeginCompressed(std::string_view first) {
  return std::any_of(kCompressedFormats.begin(), kCompressedFormats.end(),
                     [first](const CompressedFormat& format) {
                       return first.size() < MagicSize(format) &&
                              format.magic.substr(0, first.size()) == first.substr(0, format.magic.size());
                     });
}

std::unique_ptr<Decoder> DecoderFor(std::string_view first, CompressedSource& source) {
  for (const CompressedFormat& format : kCompressedFormats) {
    if (first.substr(0, format.magic.size()) != format.magic) continue;
    if (format.name == "bzip2" && (first.size() < kBzip2Magic || first[3] < '1' || first[3] > '9')) continue;
    if (format.make == nullptr) {
      throw files::FileError("it is compressed with " + std::string(format.name) +
                             ", which this build of syslogtest-check does not read");
    }
    return format.make(first, source);
  }
  return nullptr;
}

}  // namespace check

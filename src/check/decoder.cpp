/*
 * Matches a file's first bytes against each format's magic, in table order, to say whether they
 * may be compressed and to make the decoder for the format they show.
 */
#include "check/decoder.h"

#include <algorithm>
#include <array>

#include "check/decoders.h"

namespace check {

namespace {

using namespace std::string_view_literals;

struct CompressedFormat {
  std::string_view name;
  std::string_view magic;
  std::unique_ptr<Decoder> (*make)(std::string_view first, CompressedSource& source);
};

const std::array<CompressedFormat, 4> kCompressedFormats = {{
    {"gzip", "\x1F\x8B"sv, MakeGzipDecoder},
    {"xz",
     "\xFD"
     "7zXZ\0"sv,
     MakeXzDecoder},
    {"bzip2", "BZh"sv, MakeBzip2Decoder},
    {"zstd", "\x28\xB5\x2F\xFD"sv, MakeZstdDecoder},
}};

// bzip2's magic goes on with its block size, "1" to "9".
constexpr std::size_t kBzip2Magic = 4;

// bzip2's magic counts its block-size byte too.
std::size_t MagicSize(const CompressedFormat& format) {
  return format.name == "bzip2" ? kBzip2Magic : format.magic.size();
}

}  // namespace

bool MayBeginCompressed(std::string_view first) {
  return std::any_of(kCompressedFormats.begin(), kCompressedFormats.end(),
                     [first](const CompressedFormat& format) {
                       // True only while first is shorter than a magic and agrees with all of it
                       // that it has: an empty input always does, and so do bzip2's three table
                       // bytes with the block size still to come.
                       return first.size() < MagicSize(format) &&
                              format.magic.substr(0, first.size()) == first.substr(0, format.magic.size());
                     });
}

bool MayBeCompressed(std::string_view first) {
  return std::any_of(kCompressedFormats.begin(), kCompressedFormats.end(),
                     [first](const CompressedFormat& format) {
                       return format.magic.substr(0, first.size()) == first.substr(0, format.magic.size());
                     });
}

std::unique_ptr<Decoder> DecoderFor(std::string_view first, CompressedSource& source) {
  for (const CompressedFormat& format : kCompressedFormats) {
    if (first.substr(0, format.magic.size()) != format.magic) continue;
    // A bzip2 magic not followed by a block size of 1 to 9 is no bzip2 file, and the loop goes on
    // to the remaining formats.
    if (format.name == "bzip2" && (first.size() < kBzip2Magic || first[3] < '1' || first[3] > '9')) continue;
    return format.make(first, source);
  }
  return nullptr;
}

}  // namespace check

// The Linux builds read every format: their libraries come with the system
// or, in the portable builds, are linked in.
#include "check/decoders.h"

namespace check {

using namespace std::string_view_literals;

const std::array<CompressedFormat, 4> kCompressedFormats = {{
    {"gzip", "\x1F\x8B"sv, MakeGzipDecoder},
    {"xz",
     "\xFD"
     "7zXZ\0"sv,
     MakeXzDecoder},
    {"bzip2", "BZh"sv, MakeBzip2Decoder},
    {"zstd", "\x28\xB5\x2F\xFD"sv, MakeZstdDecoder},
}};

}  // namespace check

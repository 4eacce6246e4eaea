// The Windows build reads gzip only, with the zlib it links in; a file in
// another format is named as not read, never passed over.
#include "check/decoders.h"

namespace check {

using namespace std::string_view_literals;

const std::array<CompressedFormat, 4> kCompressedFormats = {{
    {"gzip", "\x1F\x8B"sv, MakeGzipDecoder},
    {"xz",
     "\xFD"
     "7zXZ\0"sv,
     nullptr},
    {"bzip2", "BZh"sv, nullptr},
    {"zstd", "\x28\xB5\x2F\xFD"sv, nullptr},
}};

}  // namespace check

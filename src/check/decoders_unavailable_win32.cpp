// The Windows build reads gzip only, with the zlib it links in: a file in
// another format is named as not read, never passed over.
#include <string>

#include "check/decoders.h"
#include "files/files.h"

namespace check {

namespace {

[[noreturn]] void NotRead(const std::string& format) {
  throw files::FileError("it is compressed with " + format +
                         ", which this build of syslogtest-check does not read");
}

}  // namespace

std::unique_ptr<Decoder> MakeXzDecoder(std::string_view /*first*/, CompressedSource& /*source*/) {
  NotRead("xz");
}
std::unique_ptr<Decoder> MakeBzip2Decoder(std::string_view /*first*/, CompressedSource& /*source*/) {
  NotRead("bzip2");
}
std::unique_ptr<Decoder> MakeZstdDecoder(std::string_view /*first*/, CompressedSource& /*source*/) {
  NotRead("zstd");
}

}  // namespace check

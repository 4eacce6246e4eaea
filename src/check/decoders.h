// The decoders of each compressed format, and the formats a build reads.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "check/decoder.h"

namespace check {

std::unique_ptr<Decoder> MakeGzipDecoder(std::string_view first, CompressedSource& source);
std::unique_ptr<Decoder> MakeXzDecoder(std::string_view first, CompressedSource& source);
std::unique_ptr<Decoder> MakeBzip2Decoder(std::string_view first, CompressedSource& source);
std::unique_ptr<Decoder> MakeZstdDecoder(std::string_view first, CompressedSource& source);

struct CompressedFormat {
  std::string_view name;
  std::string_view magic;
  // Nothing where this build does not read the format.
  std::unique_ptr<Decoder> (*make)(std::string_view first, CompressedSource& source);
};

// Every format the check knows, with the decoders of those this build has.
extern const std::array<CompressedFormat, 4> kCompressedFormats;

}  // namespace check

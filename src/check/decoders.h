// The decoders of each compressed format. The Windows build has gzip's
// alone: there the others name the file as not read.
#pragma once

#include <memory>
#include <string_view>

#include "check/decoder.h"

namespace check {

std::unique_ptr<Decoder> MakeGzipDecoder(std::string_view first, CompressedSource& source);
std::unique_ptr<Decoder> MakeXzDecoder(std::string_view first, CompressedSource& source);
std::unique_ptr<Decoder> MakeBzip2Decoder(std::string_view first, CompressedSource& source);
std::unique_ptr<Decoder> MakeZstdDecoder(std::string_view first, CompressedSource& source);

}  // namespace check

// Whether a file's bytes are a whole ELF or PE program.
#pragma once

#include <string_view>

namespace stamp {

enum class ImageCheck { kWhole, kNotAProgram, kCutShort };

// An ELF or PE file is whole when every header, segment and section it
// describes lies within it.
ImageCheck CheckProgramImage(std::string_view bytes);

}  // namespace stamp

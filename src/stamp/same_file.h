// Whether two paths name one file, whichever way they are spelled or
// linked.
#pragma once

#include <filesystem>

namespace stamp {

// False where either does not exist.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace stamp

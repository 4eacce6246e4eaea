// Names for the new file that WriteWholeFile fills before renaming it.
#pragma once

#include <string>

namespace files {

// How many names WriteWholeFile tries before it gives up: only a name that
// something else took is tried again.
constexpr unsigned kTemporaryNameAttempts = 16;

// A short name, a fixed prefix and letters that differ from call to call,
// so that any name the folder allows beside it still fits.
std::string TemporaryName();

}  // namespace files

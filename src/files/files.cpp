/*
 * Closes an InputFile when it goes. A move hands over the handle and ownership flag, leaving -1 in
 * the moved-from file.
 */
#include "files/files.h"

#include <utility>

namespace files {

InputFile::~InputFile() { Close(); }

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), owned_(other.owned_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, -1);
    owned_ = other.owned_;
  }
  return *this;
}

}  // namespace files

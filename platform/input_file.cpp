#include "platform/input_file.h"

#include <utility>

// The handle's ownership, the same on every system; opening, reading and closing are in the
// system's own file.
namespace btndim {

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, -1);
    size_ = other.size_;
  }
  return *this;
}

InputFile::~InputFile() { Close(); }

}  // namespace btndim

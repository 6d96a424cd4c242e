#include "platform/output_file.h"

#include <utility>

// The handle's ownership, the same on every system; creating, writing, committing and removing
// are in the system's own file.
namespace btndim {

OutputFile::OutputFile(OutputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      path_(std::exchange(other.path_, {})),
      temporary_path_(std::exchange(other.temporary_path_, {})) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    Abandon();
    handle_ = std::exchange(other.handle_, -1);
    path_ = std::exchange(other.path_, {});
    temporary_path_ = std::exchange(other.temporary_path_, {});
  }
  return *this;
}

OutputFile::~OutputFile() { Abandon(); }

}  // namespace btndim

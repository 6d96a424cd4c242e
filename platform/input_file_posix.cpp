#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "platform/fd_io_posix.h"
#include "platform/unique_fd_posix.h"

namespace btndim {

std::optional<InputFile> InputFile::Open(const std::string& path) {
  // O_NONBLOCK: opening a FIFO or a device must not wait for a writer or a carrier. It does not
  // change how a regular file reads.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return InputFile(fd.Release(), static_cast<std::uint64_t>(info.st_size));
}

void InputFile::Close() noexcept {
  if (handle_ >= 0) ::close(static_cast<int>(std::exchange(handle_, -1)));
}

std::optional<std::size_t> InputFile::Read(void* buffer, std::size_t count) {
  return ReadFull(static_cast<int>(handle_), buffer, count);
}

}  // namespace btndim

#include "platform/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/fd_io_posix.h"

namespace btndim {

std::optional<OutputFile> OutputFile::CreateNew(const std::string& path) {
  // O_EXCL makes the existence test and the creation one step: nothing that appears under the
  // name meanwhile is replaced, and a symbolic link there (even a dangling one) is not followed.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return std::nullopt;
  return OutputFile(fd, path);
}

bool OutputFile::Write(const void* data, std::size_t count) {
  return WriteAll(static_cast<int>(handle_), data, count);
}

bool OutputFile::Commit() {
  // close() can report a failed write-back (NFS, quotas); such a file counts as not written.
  const int fd = static_cast<int>(std::exchange(handle_, -1));
  if (::close(fd) != 0) {
    Abandon();
    return false;
  }
  path_.clear();
  return true;
}

void OutputFile::Abandon() noexcept {
  if (handle_ >= 0) ::close(static_cast<int>(std::exchange(handle_, -1)));
  // This object created the file, so removing it by name removes only our own partial copy.
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace btndim

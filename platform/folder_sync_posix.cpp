#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/folder_sync_posix.h"
#include "platform/unique_fd_posix.h"

namespace btndim {

bool SyncFolder(const std::string& folder) {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return false;
  // A file system with no sync for its folders says so; its names are as safe as it makes them.
  return ::fsync(fd.get()) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP;
}

}  // namespace btndim

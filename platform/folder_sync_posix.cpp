#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/folder_sync_posix.h"
#include "platform/unique_fd_posix.h"

namespace btndim {

bool SyncFolder(const std::string& folder, bool whole_file_system_first) {
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return false;
#ifdef __linux__
  // syncfs flushes the disk's cache before its last writes (those of the metadata it wrote as
  // it went), so the folder's own sync after it is what flushes those.
  if (whole_file_system_first && ::syncfs(fd.get()) != 0) return false;
#else
  static_cast<void>(whole_file_system_first);  // never asked for: see FileSystemSync
#endif
  // A file system with no sync for its folders says so; its names are as safe as it makes them.
  return ::fsync(fd.get()) == 0 || errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP;
}

}  // namespace btndim

#include "platform/group_sync_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#endif

#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/unique_fd_posix.h"
#include "platform/unwritten_bytes_posix.h"

namespace btndim {

GroupSync GroupSyncFor(unsigned long file_system_type, bool journalled) {
#ifdef __linux__
  switch (file_system_type) {
    case EXT4_SUPER_MAGIC:  // ext2, ext3, ext4: the same driver, with a journal or without
      return journalled ? GroupSync::kWriteBackThenFolder : GroupSync::kEachFileAndItsName;
    case XFS_SUPER_MAGIC:  // always logged
      return GroupSync::kWriteBackThenFolder;
    default:
      return GroupSync::kEachFile;
  }
#else
  static_cast<void>(file_system_type);
  static_cast<void>(journalled);
  return GroupSync::kEachFile;
#endif
}

FileSystemSync FileSystemSyncFor(unsigned long file_system_type, bool journalled, std::uint64_t own,
                                 std::optional<std::uint64_t> unwritten) {
#ifdef __linux__
  // What else a sync of the file system may have to write, beyond the group's own bytes: at
  // most as much again and a few MiB (a quiet system's logs), so that it costs at worst about
  // what the group's own bytes do, whatever the disk's speed.
  constexpr std::uint64_t kSlack = std::uint64_t{4} << 20;
  FileSystemSync way = FileSystemSync::kNone;
  if (file_system_type == BTRFS_SUPER_MAGIC) way = FileSystemSync::kBeforeNames;
  if (file_system_type == EXT4_SUPER_MAGIC && !journalled) {
    way = FileSystemSync::kBeforeAndAfterNames;
  }
  if (!unwritten) return FileSystemSync::kNone;
  const std::uint64_t beyond = *unwritten > own ? *unwritten - own : 0;
  return beyond <= own + kSlack ? way : FileSystemSync::kNone;
#else
  static_cast<void>(file_system_type);
  static_cast<void>(journalled);
  static_cast<void>(own);
  static_cast<void>(unwritten);
  return FileSystemSync::kNone;
#endif
}

bool Ext4HasJournal(dev_t device, const char* sys) {
#ifdef __linux__
  char block[320];
  static_cast<void>(
      std::snprintf(block, sizeof block, "%s/dev/block/%u:%u", sys, major(device), minor(device)));
  char target[256];
  const ssize_t length = ::readlink(block, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  const char* slash = std::strrchr(target, '/');
  char task_path[640];
  static_cast<void>(std::snprintf(task_path, sizeof task_path, "%s/fs/ext4/%s/journal_task", sys,
                                  slash == nullptr ? target : slash + 1));
  const UniqueFd task(::open(task_path, O_RDONLY | O_CLOEXEC));
  if (!task.valid()) return false;
  char text[32] = {};
  const ssize_t got = ::read(task.get(), text, sizeof text - 1);
  // A thread's number, which is 0 where the thread lies outside this process's namespace.
  return got > 0 && text[0] >= '0' && text[0] <= '9';
#else
  static_cast<void>(device);
  static_cast<void>(sys);
  return false;
#endif
}

namespace {

#ifdef __linux__
// Ext4HasJournal() for the file system that holds `fd`, looked up once for its device. The
// syncing threads ask at once; one looks, so the look takes one descriptor at a time
// (kGroupSyncDescriptors), within the open-file budget's share of the folder's sync, which waits
// while they run.
bool HoldsAJournal(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  static std::mutex mutex;
  static bool known = false;  // these three under `mutex`
  static dev_t known_device = 0;
  static bool journal = false;
  const std::lock_guard<std::mutex> lock(mutex);
  if (!known || known_device != info.st_dev) {
    journal = Ext4HasJournal(info.st_dev, "/sys");
    known_device = info.st_dev;
    known = true;
  }
  return journal;
}
#endif

}  // namespace

GroupSync GroupSyncOf(int fd) {
#ifdef __linux__
  struct statfs info {};
  if (::fstatfs(fd, &info) != 0) return GroupSync::kEachFile;
  const auto type = static_cast<unsigned long>(info.f_type);
  return GroupSyncFor(type, type == EXT4_SUPER_MAGIC && HoldsAJournal(fd));
#else
  static_cast<void>(fd);
  return GroupSync::kEachFile;
#endif
}

FileSystemSync FileSystemSyncOf(int fd, std::uint64_t own) {
#ifdef __linux__
  struct statfs info {};
  if (::fstatfs(fd, &info) != 0) return FileSystemSync::kNone;
  const auto type = static_cast<unsigned long>(info.f_type);
  if (type != BTRFS_SUPER_MAGIC && type != EXT4_SUPER_MAGIC) return FileSystemSync::kNone;
  return FileSystemSyncFor(type, type == EXT4_SUPER_MAGIC && HoldsAJournal(fd), own,
                           UnwrittenBytes("/proc/meminfo"));
#else
  static_cast<void>(fd);
  static_cast<void>(own);
  return FileSystemSync::kNone;
#endif
}

}  // namespace btndim

#ifndef BTNDIM_PLATFORM_GROUP_SYNC_POSIX_H_
#define BTNDIM_PLATFORM_GROUP_SYNC_POSIX_H_

#include <sys/types.h>

#include <cstddef>

namespace btndim {

// How a group of copies on one file system gets its bytes onto stable storage, each way waiting
// for the copies' own bytes and not for what other programs left unwritten there.
enum class GroupSync {
  // Each copy's own write-back waited for; then, once the copies are named, one sync of the
  // folder commits the file system's journal, which holds the copies' sizes and places with the
  // names, after a flush of the disk's cache: ext4 with a journal, and xfs. A name never reaches
  // the disk without the bytes it names, since the journal commits in order.
  kWriteBackThenFolder,
  // Each copy's own sync: btrfs and f2fs, whose sync of a folder does not take the files in it
  // along; network and FUSE file systems, which flush a server's copy only on that file's own
  // fsync; and any file system not known to be one of the above.
  kEachFile,
  // Each copy's own sync, and for a copy made with no name, its own sync again once named:
  // ext4 without a journal writes a file's link count only with the file itself, so the first
  // sync left it at none on the disk, and the folder's sync writes the name alone. Without the
  // second, a cut leaves a name on a file the disk holds as free, which the file system's
  // repair then takes away.
  kEachFileAndItsName,
};

// The way for the file system of kind `file_system_type` (statfs's f_type on Linux; elsewhere
// every kind takes kEachFile); `journalled` says whether an ext4 one has its journal.
[[nodiscard]] GroupSync GroupSyncFor(unsigned long file_system_type, bool journalled);

// The way for the file system that holds the open file `fd`. Safe to call from several threads
// at once: the journal of a device is looked up once, by one of them.
[[nodiscard]] GroupSync GroupSyncOf(int fd);

// Whether the ext4 file system on the device `device` has a journal, as the kernel's folders
// under `sys` (the mount point of sysfs) say: dev/block/MAJOR:MINOR leads to the device's folder,
// whose last name names fs/ext4/NAME, where journal_task holds the journal's thread, or
// "<none>". False where it cannot be told, which takes the way that needs no journal. Formed in
// buffers of its own, so it takes no memory.
[[nodiscard]] bool Ext4HasJournal(dev_t device, const char* sys);

// How many descriptors GroupSyncOf() may hold open at once: the journal's look-up opens one.
inline constexpr std::size_t kGroupSyncDescriptors = 1;

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_GROUP_SYNC_POSIX_H_

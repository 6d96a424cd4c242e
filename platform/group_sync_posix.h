#ifndef BTNDIM_PLATFORM_GROUP_SYNC_POSIX_H_
#define BTNDIM_PLATFORM_GROUP_SYNC_POSIX_H_

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>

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

// Where one sync of the whole file system (syncfs) puts a group of copies on the disk for less
// than the group's own way: where a file system commits each file's sync by itself (btrfs's
// log; ext4 without a journal writing each file's inode and flushing the disk's cache alone),
// one sync of the file system writes them all at once. It also waits for everything else the
// file system holds unwritten, so it pays only while there is little of that.
enum class FileSystemSync {
  kNone,  // the group's own way (GroupSyncOf)
  // Before the copies are named: btrfs, whose sync commits a transaction that holds the copies
  // whole; once named, the folder's own sync logs the names.
  kBeforeNames,
  // Before the copies are named, and again after: ext4 without a journal, where only that
  // second one writes their link counts and the room they take; the folder's own sync then
  // flushes its last writes from the disk's cache.
  kBeforeAndAfterNames,
};

// The FileSystemSync for a group of copies of `own` bytes in all, on a file system of kind
// `file_system_type` (with a journal or not: `journalled`), while the system as a whole holds
// `unwritten` bytes not yet on the disk (UnwrittenBytes(): an upper bound for any one file
// system). kNone where that cannot be told.
[[nodiscard]] FileSystemSync FileSystemSyncFor(unsigned long file_system_type, bool journalled,
                                               std::uint64_t own,
                                               std::optional<std::uint64_t> unwritten);

// FileSystemSyncFor() for the file system that holds the open file `fd`, now.
[[nodiscard]] FileSystemSync FileSystemSyncOf(int fd, std::uint64_t own);

// How many descriptors GroupSyncOf() and FileSystemSyncOf() may hold open at once: the
// journal's look-up opens one, and so does the read of the system's figures, one after the other.
inline constexpr std::size_t kGroupSyncDescriptors = 1;

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_GROUP_SYNC_POSIX_H_

#ifndef BTNDIM_PLATFORM_GROUP_SYNC_POSIX_H_
#define BTNDIM_PLATFORM_GROUP_SYNC_POSIX_H_

namespace btndim {

// How a group of copies on one file system gets its bytes onto stable storage.
enum class GroupSync {
  // One sync of the whole file system, then each copy's own write-back error: the local disk file
  // systems, whose sync writes back each dirty file as fsync would.
  kOneForTheFileSystem,
  // Each copy's own sync. Network and FUSE file systems flush a server's copy of a file only on
  // that file's own fsync; and any file system not known to be one of the above.
  kEachFile,
};

// The way for the file system of kind `file_system_type` (statfs's f_type on Linux; elsewhere
// every kind takes kEachFile).
[[nodiscard]] GroupSync GroupSyncFor(unsigned long file_system_type);

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_GROUP_SYNC_POSIX_H_

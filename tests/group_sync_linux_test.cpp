// Which file systems sync a group of copies with one sync of the whole file system: only those
// whose sync writes back every file's data as each file's own would. The kinds are the kernel's
// own names for them, not ours.

#include <linux/magic.h>

#include <gtest/gtest.h>

#include "platform/group_sync_posix.h"

namespace btndim {
namespace {

TEST(GroupSyncLinuxTest, OnlyLocalDiskFileSystemsShareOneSync) {
  struct Case {
    const char* what;
    unsigned long type;
    GroupSync way;
  };
  constexpr GroupSync kOne = GroupSync::kOneForTheFileSystem;
  constexpr GroupSync kEach = GroupSync::kEachFile;
  const Case kCases[] = {
      {"ext2, ext3, ext4", EXT4_SUPER_MAGIC, kOne},
      {"xfs", XFS_SUPER_MAGIC, kOne},
      {"btrfs", BTRFS_SUPER_MAGIC, kOne},
      {"f2fs", F2FS_SUPER_MAGIC, kOne},
      // A server syncs its copy of a file only on that file's own fsync.
      {"FUSE (sshfs and the like)", FUSE_SUPER_MAGIC, kEach},
      {"NFS", NFS_SUPER_MAGIC, kEach},
      {"SMB 1", CIFS_SUPER_MAGIC, kEach},
      {"SMB 2 and 3", SMB2_SUPER_MAGIC, kEach},
      {"9p", V9FS_MAGIC, kEach},
      {"Ceph", CEPH_SUPER_MAGIC, kEach},
      // Stacked on another file system, whose own sync is the one that counts.
      {"overlayfs", OVERLAYFS_SUPER_MAGIC, kEach},
      {"eCryptfs", ECRYPTFS_SUPER_MAGIC, kEach},
      {"tmpfs", TMPFS_MAGIC, kEach},
      {"a kind unknown to btndim", 0x12345678UL, kEach},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GroupSyncFor(c.type), c.way);
  }
}

}  // namespace
}  // namespace btndim

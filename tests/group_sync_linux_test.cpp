// Which file systems let one sync of the folder, after each copy's own write-back, make a whole
// group of copies durable: only those whose journal commits every change in order, with the
// copies' sizes and places in it. The kinds are the kernel's own names for them, not ours.

#include <linux/magic.h>

#include <gtest/gtest.h>

#include "platform/group_sync_posix.h"

namespace btndim {
namespace {

TEST(GroupSyncLinuxTest, OnlyAJournalThatCommitsInOrderCarriesTheCopiesWithTheFolder) {
  struct Case {
    const char* what;
    unsigned long type;
    bool journalled;
    GroupSync way;
  };
  constexpr GroupSync kFolder = GroupSync::kWriteBackThenFolder;
  constexpr GroupSync kEach = GroupSync::kEachFile;
  constexpr GroupSync kEachAndName = GroupSync::kEachFileAndItsName;
  const Case kCases[] = {
      {"ext4 with its journal", EXT4_SUPER_MAGIC, true, kFolder},
      {"xfs", XFS_SUPER_MAGIC, false, kFolder},
      // No journal: the folder's sync writes the folder alone, and a file's link count comes
      // to the disk only with the file.
      {"ext4 (or ext2) without a journal", EXT4_SUPER_MAGIC, false, kEachAndName},
      // A folder's sync logs that folder alone, not the files in it.
      {"btrfs", BTRFS_SUPER_MAGIC, true, kEach},
      {"f2fs", F2FS_SUPER_MAGIC, true, kEach},
      // A server syncs its copy of a file only on that file's own fsync.
      {"FUSE (sshfs and the like)", FUSE_SUPER_MAGIC, true, kEach},
      {"NFS", NFS_SUPER_MAGIC, true, kEach},
      {"SMB 1", CIFS_SUPER_MAGIC, true, kEach},
      {"SMB 2 and 3", SMB2_SUPER_MAGIC, true, kEach},
      {"9p", V9FS_MAGIC, true, kEach},
      {"Ceph", CEPH_SUPER_MAGIC, true, kEach},
      // Stacked on another file system, whose own sync is the one that counts.
      {"overlayfs", OVERLAYFS_SUPER_MAGIC, true, kEach},
      {"eCryptfs", ECRYPTFS_SUPER_MAGIC, true, kEach},
      {"tmpfs", TMPFS_MAGIC, true, kEach},
      {"a kind unknown to btndim", 0x12345678UL, true, kEach},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(GroupSyncFor(c.type, c.journalled), c.way);
  }
}

}  // namespace
}  // namespace btndim

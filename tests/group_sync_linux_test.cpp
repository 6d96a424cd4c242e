// Which file systems let one sync of the folder, after each copy's own write-back, make a whole
// group of copies durable: only those whose journal commits every change in order, with the
// copies' sizes and places in it. The kinds are the kernel's own names for them, not ours.

#include <linux/magic.h>
#include <sys/sysmacros.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/group_sync_posix.h"
#include "platform/unwritten_bytes_posix.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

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

TEST(GroupSyncLinuxTest, TheJournalIsFoundOnlyWhereTheKernelNamesItsThread) {
  // What /sys can hold for an ext4 file system, in a tree of the test's own: a journal's thread,
  // one outside this process's namespace (0), none, and the folders or the file missing. Taking
  // a journal that is not there sends its copies the way that writes no inode.
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    const char* device_folder;  // where dev/block/MAJOR:MINOR leads; null: no such link
    const char* ext4_name;      // the folder under fs/ext4; null: none
    std::optional<std::string> journal_task;  // nothing: no such file
    bool journalled;
  };
  const Case kCases[] = {
      {"a journal's thread", "../../devices/virtual/block/loop3", "loop3", "1234\n", true},
      {"a thread outside this namespace", "../../devices/virtual/block/loop3", "loop3", "0\n",
       true},
      {"a partition's journal", "../../devices/pci0000:00/block/sda/sda1", "sda1", "87\n", true},
      {"no journal", "../../devices/virtual/block/loop3", "loop3", "<none>\n", false},
      {"an empty file", "../../devices/virtual/block/loop3", "loop3", "", false},
      {"no journal_task file", "../../devices/virtual/block/loop3", "loop3", std::nullopt, false},
      {"no folder under fs/ext4", "../../devices/virtual/block/loop3", nullptr, std::nullopt,
       false},
      {"no link for the device", nullptr, "loop3", "1234\n", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const testing::TempDir sys;
    fs::create_directories(sys / "dev/block");
    if (c.device_folder != nullptr) fs::create_symlink(c.device_folder, sys / "dev/block/7:3");
    if (c.ext4_name != nullptr) {
      const fs::path folder = sys.path() / "fs/ext4" / c.ext4_name;
      fs::create_directories(folder);
      if (c.journal_task) {
        testing::WriteFile(
            folder / "journal_task",
            std::vector<std::uint8_t>(c.journal_task->begin(), c.journal_task->end()));
      }
    }
    EXPECT_EQ(Ext4HasJournal(makedev(7, 3), sys.path().c_str()), c.journalled);
  }
}

TEST(GroupSyncLinuxTest, OneSyncOfTheFileSystemOnlyWhereEachFileCommitsAloneAndLittleElseWaits) {
  // A group of 4 MiB: the file system's sync must not wait for much more than that, and where
  // the figure is missing it is taken for the worst.
  constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
  constexpr std::uint64_t kOwn = 4 * kMiB;
  constexpr FileSystemSync kNone = FileSystemSync::kNone;
  constexpr FileSystemSync kBefore = FileSystemSync::kBeforeNames;
  constexpr FileSystemSync kBeforeAndAfter = FileSystemSync::kBeforeAndAfterNames;
  struct Case {
    const char* what;
    unsigned long type;
    bool journalled;
    std::optional<std::uint64_t> unwritten;
    FileSystemSync way;
  };
  const Case kCases[] = {
      {"btrfs, quiet", BTRFS_SUPER_MAGIC, true, kOwn + kMiB, kBefore},
      {"btrfs, the group's own bytes already being written", BTRFS_SUPER_MAGIC, true, 0, kBefore},
      {"btrfs, as much again and 4 MiB beside the group", BTRFS_SUPER_MAGIC, true, 12 * kMiB,
       kBefore},
      {"btrfs, a little more than that", BTRFS_SUPER_MAGIC, true, 12 * kMiB + 1, kNone},
      {"btrfs, beside a writer's 1.5 GiB", BTRFS_SUPER_MAGIC, true, 1536 * kMiB, kNone},
      {"btrfs, no figures", BTRFS_SUPER_MAGIC, true, std::nullopt, kNone},
      {"ext4 without a journal, quiet", EXT4_SUPER_MAGIC, false, kOwn, kBeforeAndAfter},
      {"ext4 without a journal, beside a writer", EXT4_SUPER_MAGIC, false, 1536 * kMiB, kNone},
      // The journal's commit already takes the group at once, waiting for nothing else.
      {"ext4 with its journal", EXT4_SUPER_MAGIC, true, kOwn, kNone},
      {"xfs", XFS_SUPER_MAGIC, false, kOwn, kNone},
      // Untried: their syncs of a whole file system may flush nothing to a server's disk.
      {"NFS", NFS_SUPER_MAGIC, false, kOwn, kNone},
      {"FUSE", FUSE_SUPER_MAGIC, false, kOwn, kNone},
      {"f2fs", F2FS_SUPER_MAGIC, false, kOwn, kNone},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FileSystemSyncFor(c.type, c.journalled, kOwn, c.unwritten), c.way);
  }
}

TEST(GroupSyncLinuxTest, TheSystemsUnwrittenBytesAreItsDirtyPagesAndThoseBeingWritten) {
  struct Case {
    const char* what;
    std::optional<std::string> text;  // nothing: no such file
    std::optional<std::uint64_t> bytes;
  };
  const Case kCases[] = {
      {"as Linux gives them",
       "MemTotal:       16318508 kB\nMemFree:         1022344 kB\nDirty:              1560 kB\n"
       "Writeback:            24 kB\nWritebackTmp:          0 kB\n",
       (1560 + 24) * std::uint64_t{1024}},
      {"the last line without its end", "Dirty:  7 kB\nWriteback: 1 kB", 8 * std::uint64_t{1024}},
      {"only the temporary write-back", "Dirty:  7 kB\nWritebackTmp: 1 kB\n", std::nullopt},
      {"no dirty pages line", "Writeback: 1 kB\n", std::nullopt},
      {"not a figure", "Dirty: many kB\nWriteback: 1 kB\n", std::nullopt},
      {"a figure too big to count in bytes", "Dirty: 99999999999999999999 kB\nWriteback: 0 kB\n",
       std::nullopt},
      {"an empty file", "", std::nullopt},
      {"no file", std::nullopt, std::nullopt},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const testing::TempDir dir;
    const std::filesystem::path meminfo = dir / "meminfo";
    if (c.text) {
      testing::WriteFile(meminfo, std::vector<std::uint8_t>(c.text->begin(), c.text->end()));
    }
    EXPECT_EQ(UnwrittenBytes(meminfo.c_str()), c.bytes);
  }
  // The machine's own, where it has them.
  if (std::filesystem::exists("/proc/meminfo")) {
    EXPECT_TRUE(UnwrittenBytes("/proc/meminfo"));
  }
}

}  // namespace
}  // namespace btndim

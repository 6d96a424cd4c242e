#include "platform/group_sync_posix.h"

namespace btndim {

GroupSync GroupSyncFor(unsigned long file_system_type) {
#ifdef __linux__
  switch (file_system_type) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // xfs
    case 0x9123683EUL:  // btrfs
    case 0xF2F52010UL:  // f2fs
      return GroupSync::kOneForTheFileSystem;
    default:
      return GroupSync::kEachFile;
  }
#else
  static_cast<void>(file_system_type);
  return GroupSync::kEachFile;
#endif
}

}  // namespace btndim

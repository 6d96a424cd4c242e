#include "platform/group_sync_posix.h"

namespace btndim {

GroupSync GroupSyncFor(unsigned long file_system_type, bool journalled) {
#ifdef __linux__
  switch (file_system_type) {
    case 0xEF53UL:  // ext2, ext3, ext4: the same driver, with a journal or without
      return journalled ? GroupSync::kWriteBackThenFolder : GroupSync::kEachFileAndItsName;
    case 0x58465342UL:  // xfs, always logged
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

}  // namespace btndim

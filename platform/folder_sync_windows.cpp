#include <string>

#include "platform/folder_sync.h"

namespace btndim {

bool SyncFolder(const std::string& folder) {
  // NTFS logs a rename as it makes it, and Windows offers no flush of a folder to a program
  // without administrator rights: FlushFileBuffers on each copy is what can be done.
  static_cast<void>(folder);
  return true;
}

}  // namespace btndim

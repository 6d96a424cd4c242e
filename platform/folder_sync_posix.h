#ifndef BTNDIM_PLATFORM_FOLDER_SYNC_POSIX_H_
#define BTNDIM_PLATFORM_FOLDER_SYNC_POSIX_H_

#include <string>

namespace btndim {

// Puts the names given in `folder` so far on stable storage, so a power cut after this takes
// none of them away; with `whole_file_system_first`, all that its file system holds unwritten
// first (syncfs), which some file systems need to write the files' link counts and the room
// they take (ext4 without a journal). False if the system reported a failure.
[[nodiscard]] bool SyncFolder(const std::string& folder, bool whole_file_system_first = false);

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_FOLDER_SYNC_POSIX_H_

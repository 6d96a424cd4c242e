#ifndef BTNDIM_PLATFORM_FOLDER_SYNC_POSIX_H_
#define BTNDIM_PLATFORM_FOLDER_SYNC_POSIX_H_

#include <string>

namespace btndim {

// Puts the names given in `folder` so far on stable storage, so a power cut after this takes
// none of them away. False if the system reported a failure.
[[nodiscard]] bool SyncFolder(const std::string& folder);

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_FOLDER_SYNC_POSIX_H_

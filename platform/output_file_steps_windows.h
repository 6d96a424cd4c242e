#ifndef BTNDIM_PLATFORM_OUTPUT_FILE_STEPS_WINDOWS_H_
#define BTNDIM_PLATFORM_OUTPUT_FILE_STEPS_WINDOWS_H_

#include <windows.h>

#include <string>

#include "platform/unique_handle_windows.h"

// Steps of a copy's life on Windows, apart so that a test can take them where Wine cannot show
// them: the request that names the open file, what drops a copy that was not named, and the
// flush that puts its bytes on the disk.
namespace btndim {

// The longest path the wide API takes, in UTF-16 units, with its terminating zero.
inline constexpr std::size_t kMaxWidePath = 32768;

// What SetFileInformationByHandle(FileRenameInfo) is given to name an open file, replacing
// nothing: FILE_RENAME_INFO, which ends in the name, with room for the longest one, and its size.
struct RenameRequest {
  union {
    FILE_RENAME_INFO info;
    unsigned char bytes[sizeof(FILE_RENAME_INFO) + kMaxWidePath * sizeof(wchar_t)];
  };
  DWORD size;
};

// Fills `request` for the UTF-8 `path`, which takes no memory; FileNameLength counts bytes, not
// characters. False if the path is empty, not UTF-8 or too long.
[[nodiscard]] bool PrepareRename(const std::string& path, RenameRequest& request);

// Drops a copy that was not named: closes `file`, which removes it where the file system took
// the mark to delete it on close, and removes it by `temporary_path` (if not empty) where the
// file system refused that mark, or the name was already given and taken back.
void DiscardTemporary(UniqueHandle& file, const std::string& temporary_path);

// Waits until the bytes written through `file` are on the disk (FlushFileBuffers). False if the
// system reported a failure. Alone in its object file, so a test can link one of its own that
// fails.
[[nodiscard]] bool FlushToDisk(HANDLE file);

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_OUTPUT_FILE_STEPS_WINDOWS_H_

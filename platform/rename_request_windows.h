#ifndef BTNDIM_PLATFORM_RENAME_REQUEST_WINDOWS_H_
#define BTNDIM_PLATFORM_RENAME_REQUEST_WINDOWS_H_

#include <windows.h>

#include <string>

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

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_RENAME_REQUEST_WINDOWS_H_

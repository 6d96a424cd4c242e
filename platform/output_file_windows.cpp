#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/output_file.h"
#include "platform/wide_string_windows.h"

namespace btndim {
namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The folder part of a path, with its separator, or nothing for a bare name.
std::string FolderPrefixOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// Marks the open file to be deleted when its last handle closes, or takes that back. While the
// mark is set the file goes away by itself if the process dies.
void DeleteOnClose(HANDLE file, bool on) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = on ? TRUE : FALSE;
  // Best effort: where the file system refuses it, a dying process leaves the temporary file.
  ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

}  // namespace

std::optional<OutputFile> OutputFile::CreateNew(const std::string& path) {
  // A temporary name beside the copy that no "*.tga" search matches and that no other file has:
  // the process's number and a count, with CREATE_NEW so it never collides.
  static std::atomic<unsigned> count{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    std::snprintf(name, sizeof name, ".btndim-%lu-%u.tmp",
                  static_cast<unsigned long>(::GetCurrentProcessId()), count++);
    const std::string temporary = FolderPrefixOf(path) + name;
    const HANDLE file = ::CreateFileW(WideFromUtf8(temporary).c_str(), GENERIC_WRITE | DELETE, 0,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      DeleteOnClose(file, true);
      return OutputFile(reinterpret_cast<std::intptr_t>(file), path, temporary);
    }
    if (::GetLastError() != ERROR_FILE_EXISTS) break;
  }
  return std::nullopt;
}

bool OutputFile::Write(const void* data, std::size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (count > 0) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(AsHandle(handle_), bytes, chunk, &written, nullptr) || written == 0) {
      return false;
    }
    bytes += written;
    count -= written;
  }
  return true;
}

CommitResult OutputFile::Commit() {
  // The file is closed whole first, then renamed; a rename without MOVEFILE_REPLACE_EXISTING
  // fails if anything exists under the name.
  const HANDLE file = AsHandle(std::exchange(handle_, -1));
  DeleteOnClose(file, false);
  if (!::CloseHandle(file)) {
    Abandon();
    return CommitResult::kNotWritten;
  }
  if (!::MoveFileExW(WideFromUtf8(temporary_path_).c_str(), WideFromUtf8(path_).c_str(), 0)) {
    Abandon();
    return CommitResult::kNotNamed;
  }
  temporary_path_.clear();
  return CommitResult::kOk;
}

void OutputFile::Abandon() noexcept {
  // Still marked for deletion, an open file goes as its handle closes; a closed one by name.
  if (handle_ != -1) ::CloseHandle(AsHandle(std::exchange(handle_, -1)));
  if (!temporary_path_.empty()) ::DeleteFileW(WideFromUtf8(temporary_path_).c_str());
  temporary_path_.clear();
}

}  // namespace btndim

#include <windows.h>

#include <algorithm>

#include "platform/output_file.h"
#include "platform/wide_string_windows.h"

namespace btndim {
namespace {

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

std::optional<OutputFile> OutputFile::CreateNew(const std::string& path) {
  // CREATE_NEW makes the existence test and the creation one step: nothing that appears under
  // the name meanwhile is replaced.
  const HANDLE file = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  return OutputFile(reinterpret_cast<std::intptr_t>(file), path);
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

bool OutputFile::Commit() {
  if (!::CloseHandle(AsHandle(std::exchange(handle_, -1)))) {
    Abandon();
    return false;
  }
  path_.clear();
  return true;
}

void OutputFile::Abandon() noexcept {
  if (handle_ != -1) ::CloseHandle(AsHandle(std::exchange(handle_, -1)));
  // This object created the file, so removing it by name removes only our own partial copy.
  if (!path_.empty()) ::DeleteFileW(WideFromUtf8(path_).c_str());
  path_.clear();
}

}  // namespace btndim

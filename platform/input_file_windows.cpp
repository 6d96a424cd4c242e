#include <windows.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/input_file.h"
#include "platform/unique_handle_windows.h"
#include "platform/wide_string_windows.h"

namespace btndim {

struct InputFile::State {
  UniqueHandle file;
  std::uint64_t size = 0;
};

InputFile::InputFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&&) noexcept = default;
InputFile::~InputFile() = default;

std::optional<InputFile> InputFile::Open(const std::string& path) {
  // Others may go on reading, writing or deleting the file meanwhile, as on POSIX. A folder
  // doesn't open without backup semantics, so it is refused here.
  UniqueHandle file(::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return std::nullopt;
  // Only a file on disk: not a device such as NUL or a console, nor a pipe.
  LARGE_INTEGER size{};
  if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileSizeEx(file.get(), &size)) {
    return std::nullopt;
  }
  return InputFile(
      std::make_unique<State>(State{std::move(file), static_cast<std::uint64_t>(size.QuadPart)}));
}

std::uint64_t InputFile::size() const { return state_->size; }

std::optional<std::size_t> InputFile::Read(void* buffer, std::size_t count) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t total = 0;
  while (total < count) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(count - total, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(state_->file.get(), bytes + total, chunk, &got, nullptr)) return std::nullopt;
    if (got == 0) break;
    total += got;
  }
  return total;
}

}  // namespace btndim

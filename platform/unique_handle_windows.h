#ifndef BTNDIM_PLATFORM_UNIQUE_HANDLE_WINDOWS_H_
#define BTNDIM_PLATFORM_UNIQUE_HANDLE_WINDOWS_H_

#include <windows.h>

#include <utility>

namespace btndim {

// Sole owner of a kernel handle; closes it on destruction. Move-only.
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Reset(INVALID_HANDLE_VALUE); }

  [[nodiscard]] HANDLE get() const { return handle_; }
  [[nodiscard]] bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }
  // Closes the owned handle now, for a caller to whom a failed close matters. False if it failed
  // or nothing was owned; either way nothing is owned afterwards.
  [[nodiscard]] bool Close() {
    const bool owned = valid();
    const HANDLE handle = Release();
    return owned && ::CloseHandle(handle) != 0;
  }
  void Reset(HANDLE handle) {
    if (valid()) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_UNIQUE_HANDLE_WINDOWS_H_

#ifndef BTNDIM_PLATFORM_UNIQUE_FD_POSIX_H_
#define BTNDIM_PLATFORM_UNIQUE_FD_POSIX_H_

#include <unistd.h>

#include <utility>

namespace btndim {

// Sole owner of a file descriptor; closes it on destruction. Move-only.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Reset(); }

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }

  // Gives up ownership without closing.
  [[nodiscard]] int Release() { return std::exchange(fd_, -1); }

  // Closes the owned descriptor now, for a caller to whom a failed close matters (a write-back
  // error). False if it failed or nothing was owned; either way nothing is owned afterwards.
  [[nodiscard]] bool Close() {
    const int fd = Release();
    return fd >= 0 && ::close(fd) == 0;
  }

  // Closes the owned descriptor, if any, and owns `fd` instead. Linux closes the descriptor even
  // when close() fails, so it is never retried.
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_UNIQUE_FD_POSIX_H_

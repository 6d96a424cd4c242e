// Loaded into btndim (LD_PRELOAD, handed to the emulated program through QEMU_SET_ENV) where it
// runs under qemu-user, which installs no seccomp filter: open() with O_TMPFILE fails with
// EOPNOTSUPP (or the error BTNDIM_TEST_UNNAMED_FILES_ERROR gives), as on a file system without
// unnamed files, so the copies take the way of temporary names; renameat2() with
// RENAME_NOREPLACE and link() fail too where BTNDIM_TEST_RENAME_ERROR and BTNDIM_TEST_LINK_ERROR
// give an error, so the lower ways are taken. Each refusal adds a byte to the file that
// BTNDIM_TEST_REFUSALS names, so a test can see that it took effect. Built without the large-file
// redirect and the fortified wrappers, so open and open64 are two plain functions to replace.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>  // RENAME_NOREPLACE
#include <cstdlib>

namespace {

using OpenFunction = int (*)(const char*, int, ...);

// The error that the environment variable `name` gives, or `otherwise`.
int ErrorFrom(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::atoi(value) : otherwise;
}

// Notes a refusal, and fails the call with `error`.
void Note(int error) {
  if (const char* log = std::getenv("BTNDIM_TEST_REFUSALS")) {
    const int fd = ::open64(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      static_cast<void>(::write(fd, "x", 1));
      ::close(fd);
    }
  }
  errno = error;
}

// True if the call is to be refused, and then noted.
bool Refused(int flags) {
  if ((flags & O_TMPFILE) != O_TMPFILE) return false;
  Note(ErrorFrom("BTNDIM_TEST_UNNAMED_FILES_ERROR", EOPNOTSUPP));
  return true;
}

int Forward(const char* name, const char* path, int flags, mode_t mode) {
  const auto real = reinterpret_cast<OpenFunction>(::dlsym(RTLD_NEXT, name));
  if (real == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return real(path, flags, mode);
}

// Calls to open() that pass a mode: those that may create a file.
bool TakesMode(int flags) { return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE; }

// open() or open64(), called `name`, with its optional mode in `args`: refused, or passed on.
int OpenOrRefuse(const char* name, const char* path, int flags, std::va_list args) {
  const mode_t mode = TakesMode(flags) ? static_cast<mode_t>(va_arg(args, int)) : 0;
  return Refused(flags) ? -1 : Forward(name, path, flags, mode);
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  std::va_list args;
  va_start(args, flags);
  const int fd = OpenOrRefuse("open", path, flags, args);
  va_end(args);
  return fd;
}

extern "C" int open64(const char* path, int flags, ...) {
  std::va_list args;
  va_start(args, flags);
  const int fd = OpenOrRefuse("open64", path, flags, args);
  va_end(args);
  return fd;
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
                         unsigned flags) {
  const int error = ErrorFrom("BTNDIM_TEST_RENAME_ERROR", 0);
  if (error != 0 && (flags & RENAME_NOREPLACE) != 0) {
    Note(error);
    return -1;
  }
  using Rename = int (*)(int, const char*, int, const char*, unsigned);
  const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "renameat2"));
  if (real == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return real(from_dir, from, to_dir, to, flags);
}

extern "C" int link(const char* from, const char* to) {
  const int error = ErrorFrom("BTNDIM_TEST_LINK_ERROR", 0);
  if (error != 0) {
    Note(error);
    return -1;
  }
  using Link = int (*)(const char*, const char*);
  const auto real = reinterpret_cast<Link>(::dlsym(RTLD_NEXT, "link"));
  if (real == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return real(from, to);
}

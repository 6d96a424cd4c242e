// Loaded into btndim (LD_PRELOAD; under qemu-user handed to the emulated program through
// QEMU_SET_ENV) to make a race happen at the one moment a test needs it:
//   BTNDIM_TEST_PID=N          getpid() says N, so the temporary names btndim picks are known;
//   BTNDIM_TEST_TAKE_NAME=NAME just before btndim names a copy NAME (linkat, renameat2, link or
//                              rename), another file takes that name, as a second program may;
//   BTNDIM_TEST_SHRINK=NAME    just after fstat() of the file NAME, it is cut to
//   BTNDIM_TEST_SHRINK_TO=N    N bytes, as when another program rewrites it meanwhile;
//   BTNDIM_TEST_FAIL_A_SYNC=1  the first fdatasync() in btndim, on whichever thread, fails with
//                              EIO, as a disk that fails to write one file;
//   BTNDIM_TEST_FAILING_DISK=1 fstatfs() says every file system is xfs, and waiting for a file's
//                              write-back (sync_file_range) fails with EIO, as on a disk that
//                              failed to write what it was given;
//   BTNDIM_TEST_FAIL_SYNC_OF_SIZE=N  the first fdatasync() of a file of N bytes fails with EIO;
//   BTNDIM_TEST_FAIL_FOLDER_SYNC=1   fstatfs() says every file system is xfs, and fsync() of a
//                              folder fails with EIO;
//   BTNDIM_TEST_SLOW_SYNCS_MS=N      each fdatasync(), and each wait of sync_file_range(), first
//                              sleeps N ms, as on a slow disk;
//   BTNDIM_TEST_UNWRITTEN_KB=N       /proc/meminfo says the system holds N kB unwritten, as a
//                              quiet system (0) or one where another program just wrote much;
//   BTNDIM_TEST_FAIL_FILE_SYSTEM_SYNC=N  fstatfs() says every file system is ext4 (without a
//                              journal, since /sys names none for it), and the Nth syncfs()
//                              fails with EIO (with BTNDIM_TEST_UNWRITTEN_KB=0: 1, the one before
//                              a group is named; 2, the one after);
//   BTNDIM_TEST_FOLDER_EXT4=1        statfs() says every folder is on ext4, so btndim makes
//                              copies several at once;
//   BTNDIM_TEST_UNNAMED_FILES=N      after N files made with no name (O_TMPFILE), the file
//                              system has none (EOPNOTSUPP), as if the folder were another.
// Built without the large-file redirect and the fortified wrappers, so each call is one plain
// function to replace.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// The last part of `path`.
const char* BaseName(const char* path) {
  const char* slash = std::strrchr(path, '/');
  return slash == nullptr ? path : slash + 1;
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// Before the name `to` is given: if it is the one to take, another file takes it, once.
void TakeNameFirst(const char* to) {
  static bool taken = false;
  const char* wanted = std::getenv("BTNDIM_TEST_TAKE_NAME");
  if (taken || wanted == nullptr || std::strcmp(BaseName(to), wanted) != 0) return;
  taken = true;
  const int fd = Real<int (*)(const char*, int, ...)>("open")(
      to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  static_cast<void>(::write(fd, "taken", 5));
  ::close(fd);
}

// After fstat() of `fd`: if it is the file to cut short, it is cut.
void ShrinkAfterStat(int fd) {
  static bool shrunk = false;
  const char* wanted = std::getenv("BTNDIM_TEST_SHRINK");
  const char* size = std::getenv("BTNDIM_TEST_SHRINK_TO");
  if (shrunk || wanted == nullptr || size == nullptr) return;
  char link[64];
  char path[4096];
  static_cast<void>(std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd));
  const ssize_t length = ::readlink(link, path, sizeof path - 1);
  if (length <= 0) return;
  path[length] = '\0';
  if (std::strcmp(BaseName(path), wanted) != 0) return;
  shrunk = true;
  static_cast<void>(::truncate(path, std::atol(size)));
}

}  // namespace

extern "C" pid_t getpid() {
  if (const char* pid = std::getenv("BTNDIM_TEST_PID")) return static_cast<pid_t>(std::atol(pid));
  return Real<pid_t (*)()>("getpid")();
}

extern "C" int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  TakeNameFirst(to);
  return Real<int (*)(int, const char*, int, const char*, int)>("linkat")(from_dir, from, to_dir,
                                                                          to, flags);
}

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to,
                         unsigned flags) {
  TakeNameFirst(to);
  return Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
      from_dir, from, to_dir, to, flags);
}

extern "C" int link(const char* from, const char* to) {
  TakeNameFirst(to);
  return Real<int (*)(const char*, const char*)>("link")(from, to);
}

extern "C" int rename(const char* from, const char* to) {
  TakeNameFirst(to);
  return Real<int (*)(const char*, const char*)>("rename")(from, to);
}

extern "C" int fstat(int fd, struct stat* info) {
  const int result = Real<int (*)(int, struct stat*)>("fstat")(fd, info);
  if (result == 0) ShrinkAfterStat(fd);
  return result;
}

extern "C" int fstat64(int fd, struct stat64* info) {
  const int result = Real<int (*)(int, struct stat64*)>("fstat64")(fd, info);
  if (result == 0) ShrinkAfterStat(fd);
  return result;
}

// A 32-bit build with 64-bit times calls this one instead.
extern "C" int __fstat64_time64(int fd, void* info) {  // NOLINT(bugprone-reserved-identifier)
  const int result = Real<int (*)(int, void*)>("__fstat64_time64")(fd, info);
  if (result == 0) ShrinkAfterStat(fd);
  return result;
}

namespace {

// The system's memory figures, as a test sets them; -1 if it sets none.
int FakeMeminfo(const char* path) {
  const char* kilobytes = std::getenv("BTNDIM_TEST_UNWRITTEN_KB");
  if (kilobytes == nullptr || std::strcmp(path, "/proc/meminfo") != 0) return -1;
  const int fd = ::memfd_create("meminfo", MFD_CLOEXEC);
  if (fd < 0) return -1;
  char text[160];
  const int length = std::snprintf(text, sizeof text,
                                   "MemTotal:       16000000 kB\nDirty:          %8s kB\n"
                                   "Writeback:             0 kB\nWritebackTmp:          0 kB\n",
                                   kilobytes);
  if (length <= 0 || ::write(fd, text, static_cast<std::size_t>(length)) != length ||
      ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Whether this open of a file with no name is one past the ones the file system has.
bool RefuseUnnamed(int flags) {
  static std::atomic<long> made{0};
  const char* most = std::getenv("BTNDIM_TEST_UNNAMED_FILES");
  return most != nullptr && (flags & O_TMPFILE) == O_TMPFILE && made++ >= std::atol(most);
}

int OpenOrFake(const char* open_name, const char* path, int flags, mode_t mode) {
  const int fake = FakeMeminfo(path);
  if (fake >= 0) return fake;
  if (RefuseUnnamed(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return Real<int (*)(const char*, int, ...)>(open_name)(path, flags, mode);
}

mode_t ModeOf(int flags, va_list arguments) {
  return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

}  // namespace

extern "C" int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenOrFake("open", path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenOrFake("open64", path, flags, mode);
}

namespace {

bool FailingDisk() { return std::getenv("BTNDIM_TEST_FAILING_DISK") != nullptr; }
bool FailingFileSystemSync() { return std::getenv("BTNDIM_TEST_FAIL_FILE_SYSTEM_SYNC") != nullptr; }
bool FailingFolderSync() { return std::getenv("BTNDIM_TEST_FAIL_FOLDER_SYNC") != nullptr; }
bool LooksLikeXfs() { return FailingDisk() || FailingFolderSync(); }

void SleepIfSlow() {
  if (const char* ms = std::getenv("BTNDIM_TEST_SLOW_SYNCS_MS")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(ms)));
  }
}

// Whether this sync of `fd` is the first of a file of the size to fail, which it then is.
bool FailThisSyncOfSize(int fd) {
  static std::atomic<bool> failed{false};
  const char* size = std::getenv("BTNDIM_TEST_FAIL_SYNC_OF_SIZE");
  struct stat info {};
  return size != nullptr && Real<int (*)(int, struct stat*)>("fstat")(fd, &info) == 0 &&
         info.st_size == std::atol(size) && !failed.exchange(true);
}

}  // namespace

extern "C" int fstatfs(int fd, struct statfs* info) {
  const int result = Real<int (*)(int, struct statfs*)>("fstatfs")(fd, info);
  if (result == 0 && LooksLikeXfs()) info->f_type = 0x58465342;
  if (result == 0 && FailingFileSystemSync()) info->f_type = 0xEF53;
  return result;
}

extern "C" int fstatfs64(int fd, struct statfs64* info) {
  const int result = Real<int (*)(int, struct statfs64*)>("fstatfs64")(fd, info);
  if (result == 0 && LooksLikeXfs()) info->f_type = 0x58465342;
  if (result == 0 && FailingFileSystemSync()) info->f_type = 0xEF53;
  return result;
}

extern "C" int statfs(const char* path, struct statfs* info) {
  const int result = Real<int (*)(const char*, struct statfs*)>("statfs")(path, info);
  if (result == 0 && std::getenv("BTNDIM_TEST_FOLDER_EXT4") != nullptr) info->f_type = 0xEF53;
  return result;
}

extern "C" int statfs64(const char* path, struct statfs64* info) {
  const int result = Real<int (*)(const char*, struct statfs64*)>("statfs64")(path, info);
  if (result == 0 && std::getenv("BTNDIM_TEST_FOLDER_EXT4") != nullptr) info->f_type = 0xEF53;
  return result;
}

extern "C" int syncfs(int fd) {
  static std::atomic<long> calls{0};
  const char* failing = std::getenv("BTNDIM_TEST_FAIL_FILE_SYSTEM_SYNC");
  if (failing != nullptr && ++calls == std::atol(failing)) {
    errno = EIO;
    return -1;
  }
  return Real<int (*)(int)>("syncfs")(fd);
}

extern "C" int sync_file_range(int fd, off64_t offset, off64_t count, unsigned flags) {
  if ((flags & SYNC_FILE_RANGE_WAIT_AFTER) != 0) SleepIfSlow();
  if (!FailingDisk() || (flags & SYNC_FILE_RANGE_WAIT_AFTER) == 0) {
    return Real<int (*)(int, off64_t, off64_t, unsigned)>("sync_file_range")(fd, offset, count,
                                                                             flags);
  }
  errno = EIO;
  return -1;
}

extern "C" int fdatasync(int fd) {
  SleepIfSlow();
  static std::atomic<bool> failed{false};
  if ((std::getenv("BTNDIM_TEST_FAIL_A_SYNC") != nullptr && !failed.exchange(true)) ||
      FailThisSyncOfSize(fd)) {
    errno = EIO;
    return -1;
  }
  return Real<int (*)(int)>("fdatasync")(fd);
}

extern "C" int fsync(int fd) {
  struct stat info {};
  if (FailingFolderSync() && Real<int (*)(int, struct stat*)>("fstat")(fd, &info) == 0 &&
      S_ISDIR(info.st_mode)) {
    errno = EIO;
    return -1;
  }
  return Real<int (*)(int)>("fsync")(fd);
}

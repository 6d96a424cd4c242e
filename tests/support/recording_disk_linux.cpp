// Serves a single image file through FUSE and logs the writes and flushes that reach it, so that
// its content at a chosen point can be rebuilt. Kernel requests are taken by one thread and passed
// by the callbacks to the disk object; a write goes to the backing file and, while recording, also
// to a data file, with a step saying where its bytes lie. A mutex guards the log, which other
// threads start, measure and stop. Rebuilding begins with the base copy made by StartRecording and
// applies the steps to it in order. The macro must precede the FUSE header, which picks its
// interface by it.
#define FUSE_USE_VERSION 35
#include "tests/support/recording_disk_linux.h"

#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace btndim::testing {
namespace {

// Inode 1 is FUSE's root, here the folder, so the image needs another number.
constexpr fuse_ino_t kImageInode = 2;
constexpr char kImageName[] = "disk";

RecordingDisk* DiskOf(fuse_req_t request) {
  return static_cast<RecordingDisk*>(fuse_req_userdata(request));
}

// pwrite() may take only part of the bytes, so the rest is tried again from where it stopped. A
// result of 0 counts as failure, since otherwise the loop might never end.
bool WriteAllAt(int fd, const char* data, std::size_t length, std::uint64_t offset) {
  while (length > 0) {
    const ssize_t wrote = ::pwrite(fd, data, length, static_cast<off_t>(offset));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    data += wrote;
    length -= static_cast<std::size_t>(wrote);
    offset += static_cast<std::uint64_t>(wrote);
  }
  return true;
}

// With 1000 bytes left in the file, a request for 4096 gets those 1000, then 3096 zeros, and
// succeeds.
bool ReadAllAt(int fd, char* data, std::size_t length, std::uint64_t offset) {
  while (length > 0) {
    const ssize_t got = ::pread(fd, data, length, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) {
      // Past the end of a sparse file: zeros.
      std::memset(data, 0, length);
      return true;
    }
    data += got;
    length -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace

// The FUSE requests, answered for a folder holding the one image file.
struct RecordingDiskOps {
  static struct stat Attributes(RecordingDisk* disk, fuse_ino_t inode) {
    struct stat attributes {};
    attributes.st_ino = inode;
    if (inode == FUSE_ROOT_ID) {
      attributes.st_mode = S_IFDIR | 0755;
      attributes.st_nlink = 2;
    } else {
      attributes.st_mode = S_IFREG | 0600;
      attributes.st_nlink = 1;
      attributes.st_size = static_cast<off_t>(disk->size_);
      // st_blocks counts units of 512 bytes: an image of 1 MiB reports 2048, as if it had no
      // holes.
      attributes.st_blocks = static_cast<blkcnt_t>(disk->size_ / 512);
    }
    return attributes;
  }

  static void Lookup(fuse_req_t request, fuse_ino_t parent, const char* name) {
    if (parent != FUSE_ROOT_ID || std::strcmp(name, kImageName) != 0) {
      fuse_reply_err(request, ENOENT);
      return;
    }
    fuse_entry_param entry{};
    entry.ino = kImageInode;
    entry.attr = Attributes(DiskOf(request), kImageInode);
    // The kernel may keep these answers for an hour, which relies on the image's name, size and
    // mode staying the same while it is served.
    entry.attr_timeout = 3600;
    entry.entry_timeout = 3600;
    fuse_reply_entry(request, &entry);
  }

  static void GetAttributes(fuse_req_t request, fuse_ino_t inode, fuse_file_info*) {
    const struct stat attributes = Attributes(DiskOf(request), inode);
    fuse_reply_attr(request, &attributes, 3600);
  }

  static void SetAttributes(fuse_req_t request, fuse_ino_t inode, struct stat*, int,
                            fuse_file_info*) {
    // The image keeps its size and mode; what a caller asks for is answered with what is.
    GetAttributes(request, inode, nullptr);
  }

  static void Open(fuse_req_t request, fuse_ino_t inode, fuse_file_info* info) {
    if (inode != kImageInode) {
      fuse_reply_err(request, EISDIR);
      return;
    }
    // No page cache of the image in the kernel: every read and write comes here.
    info->direct_io = 1;
    info->keep_cache = 0;
    fuse_reply_open(request, info);
  }

  static void Read(fuse_req_t request, fuse_ino_t, std::size_t size, off_t offset,
                   fuse_file_info*) {
    RecordingDisk* disk = DiskOf(request);
    const auto at = static_cast<std::uint64_t>(offset);
    // The first test keeps the unsigned subtraction from wrapping. A read of 4096 bytes that
    // starts 1000 before the end is cut to 1000.
    size = at >= disk->size_
               ? 0
               : static_cast<std::size_t>(std::min<std::uint64_t>(size, disk->size_ - at));
    std::vector<char> bytes(size);
    if (!ReadAllAt(disk->backing_, bytes.data(), size, at)) {
      fuse_reply_err(request, EIO);
      return;
    }
    fuse_reply_buf(request, bytes.data(), size);
  }

  static void Write(fuse_req_t request, fuse_ino_t, const char* data, std::size_t size,
                    off_t offset, fuse_file_info*) {
    int error = 0;
    DiskOf(request)->Write(data, size, static_cast<std::uint64_t>(offset), error);
    if (error != 0) {
      fuse_reply_err(request, error);
    } else {
      fuse_reply_write(request, size);
    }
  }

  // A loop device passes its flushes on to its image as fsync, which arrives here. Only their
  // place in the log is kept; the backing file is not synced.
  static void Sync(fuse_req_t request, fuse_ino_t, int, fuse_file_info*) {
    DiskOf(request)->Flush();
    fuse_reply_err(request, 0);
  }

  // FUSE sends flush when a descriptor is closed, which is no disk flush, so it must not add a
  // step to the log.
  static void Done(fuse_req_t request, fuse_ino_t, fuse_file_info*) { fuse_reply_err(request, 0); }
};

std::unique_ptr<RecordingDisk> RecordingDisk::Start(const std::filesystem::path& dir,
                                                    std::uint64_t size, std::string& refusal) {
  std::unique_ptr<RecordingDisk> disk(new RecordingDisk());
  disk->size_ = size;
  disk->mount_point_ = dir / "recording-disk";
  disk->data_path_ = dir / "disk-log.data";
  std::error_code error;
  std::filesystem::create_directory(disk->mount_point_, error);
  disk->backing_ =
      ::open((dir / "disk-backing.img").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  disk->data_ = ::open(disk->data_path_.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  // From here on, returning nullptr destroys the disk object, whose destructor closes whichever of
  // the two files was opened.
  if (disk->backing_ < 0 || disk->data_ < 0 ||
      ::ftruncate(disk->backing_, static_cast<off_t>(size)) != 0) {
    refusal = "the image's files cannot be made";
    return nullptr;
  }

  static const fuse_lowlevel_ops ops = [] {
    fuse_lowlevel_ops o{};
    o.lookup = RecordingDiskOps::Lookup;
    o.getattr = RecordingDiskOps::GetAttributes;
    o.setattr = RecordingDiskOps::SetAttributes;
    o.open = RecordingDiskOps::Open;
    o.read = RecordingDiskOps::Read;
    o.write = RecordingDiskOps::Write;
    o.fsync = RecordingDiskOps::Sync;
    o.flush = RecordingDiskOps::Done;
    o.release = RecordingDiskOps::Done;
    return o;
  }();
  char program[] = "recording-disk";
  char* argv[] = {program, nullptr};
  fuse_args args = FUSE_ARGS_INIT(1, argv);
  disk->session_ = fuse_session_new(&args, &ops, sizeof ops, disk.get());
  fuse_opt_free_args(&args);
  if (disk->session_ == nullptr) {
    refusal = "no FUSE session can be had here";
    return nullptr;
  }
  if (fuse_session_mount(disk->session_, disk->mount_point_.c_str()) != 0) {
    fuse_session_destroy(disk->session_);
    // The destructor takes a set session for one that is mounted and served, so a session already
    // destroyed must not stay in the field.
    disk->session_ = nullptr;
    refusal = "a FUSE file system cannot be mounted here (/dev/fuse)";
    return nullptr;
  }
  // The thread starts last, once the session is mounted. It keeps a plain pointer, which stays
  // good when the unique_ptr is moved, because the object itself does not move.
  disk->loop_ = std::thread(Serve, disk.get());
  return disk;
}

void RecordingDisk::Serve(RecordingDisk* disk) {
  // One thread, so the requests are answered in the order they are taken.
  static_cast<void>(fuse_session_loop(disk->session_));
}

// The serving thread uses the session and both files until join() returns, so they are released
// only after it. Destruction therefore waits for as long as something still holds the image.
RecordingDisk::~RecordingDisk() {
  if (session_ != nullptr) {
    fuse_session_exit(session_);
    // The loop ends once the file system is gone, which is when the last loop device on the
    // image lets it go; a lazy unmount waits for that without blocking here.
    static_cast<void>(::umount2(mount_point_.c_str(), MNT_DETACH));
    if (loop_.joinable()) loop_.join();
    fuse_session_unmount(session_);
    fuse_session_destroy(session_);
  }
  if (backing_ >= 0) ::close(backing_);
  if (data_ >= 0) ::close(data_);
}

void RecordingDisk::Write(const char* data, std::size_t length, std::uint64_t offset, int& error) {
  // Comparing with size_ - offset avoids a sum that could overflow. With a size of 1000, a write
  // of 200 bytes at 900 is refused whole, since only 100 fit.
  if (offset >= size_ || length > size_ - offset) {
    error = ENOSPC;
    return;
  }
  // The lock covers the backing file and the log together, so the steps stand in the order in
  // which the writes took effect.
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!WriteAllAt(backing_, data, length, offset)) {
    error = EIO;
    return;
  }
  if (!recording_) return;
  if (!WriteAllAt(data_, data, length, data_size_)) {
    error = EIO;
    return;
  }
  // The step is added only once its bytes are in the data file. If a write of 4096 bytes is
  // followed by another, the second one's data_at is 4096 higher. After a failed append data_size_
  // stays put, and the next write reuses the place.
  steps_.push_back(DiskStep{false, offset, static_cast<std::uint32_t>(length), data_size_});
  data_size_ += length;
}

void RecordingDisk::Flush() {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (recording_) steps_.push_back(DiskStep{true, 0, 0, 0});
}

// Copying under the lock holds writes back, so each one is either in the base or in the steps, not
// lost between them. If the copy fails, recording stays off.
bool RecordingDisk::StartRecording(const std::filesystem::path& base) {
  const std::lock_guard<std::mutex> lock(mutex_);
  recording_ = CopySparse(mount_point_.parent_path() / "disk-backing.img", base);
  return recording_;
}

// The count of steps so far, which serves as a mark: steps with a lower index had arrived before
// this call.
std::size_t RecordingDisk::position() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return steps_.size();
}

std::vector<DiskStep> RecordingDisk::StopRecording() {
  const std::lock_guard<std::mutex> lock(mutex_);
  recording_ = false;
  // The move leaves steps_ empty for another recording. data_size_ is not reset, so later bytes go
  // after the earlier ones and the steps handed out still point at their own data.
  return std::move(steps_);
}

bool CopySparse(const std::filesystem::path& from, const std::filesystem::path& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  struct stat info {};
  // Setting the full length first makes the target one large hole, so only the stretches with data
  // need copying.
  bool ok = out >= 0 && ::fstat(in, &info) == 0 && ::ftruncate(out, info.st_size) == 0;
  for (off_t at = 0; ok && at < info.st_size;) {
    const off_t data = ::lseek(in, at, SEEK_DATA);
    if (data < 0) break;  // ENXIO: holes to the end
    const off_t hole = ::lseek(in, data, SEEK_HOLE);
    // The end of the file counts as a hole, so one is found after any data; a failed lseek() gives
    // -1 and ends the copy as a failure.
    ok = hole > data;
    for (off_t from_at = data, to_at = data; ok && from_at < hole;) {
      const auto want = static_cast<std::size_t>(hole - from_at);
      // On success the call moves from_at and to_at on by itself, and it may copy less than asked;
      // the fallback below has to move them by hand.
      ssize_t copied = ::copy_file_range(in, &from_at, out, &to_at, want, 0);
      if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP)) {
        // Across file systems the kernel may not copy; the bytes go through here.
        std::vector<char> bytes(std::min<std::size_t>(want, std::size_t{1} << 20));
        copied = ::pread(in, bytes.data(), bytes.size(), from_at);
        if (copied > 0 && WriteAllAt(out, bytes.data(), static_cast<std::size_t>(copied),
                                     static_cast<std::uint64_t>(to_at))) {
          from_at += copied;
          to_at += copied;
        } else {
          copied = -1;
        }
      }
      // Copying 0 bytes, as when the source became shorter meanwhile, is a failure too, or the
      // loop would not end.
      ok = copied > 0;
    }
    at = hole;
  }
  // close() can be the first to report a failed write, so its result counts.
  if (out >= 0 && ::close(out) != 0) ok = false;
  ::close(in);
  return ok;
}

// A flush step has length 0: nothing is read, fallocate() refuses an empty range, and WriteAllAt
// has nothing to write, so the result is true and the image is unchanged.
bool ApplyStep(int data, int image, const DiskStep& step) {
  std::vector<char> bytes(step.length);
  if (!ReadAllAt(data, bytes.data(), bytes.size(), step.data_at)) return false;
  // Zeros become a hole, so the images stay small to copy.
  const bool zeros = std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
  // Where the file system cannot punch holes, the zeros are written out below. Skipping them would
  // leave older bytes in the image.
  if (zeros && ::fallocate(image, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE,
                           static_cast<off_t>(step.offset), static_cast<off_t>(step.length)) == 0) {
    return true;
  }
  return WriteAllAt(image, bytes.data(), bytes.size(), step.offset);
}

}  // namespace btndim::testing

/*
 * Binds an image file to a free loop device, mounts a device at a folder and gives the process its
 * own mount namespace, each reporting a refusal as text in error. The device and the mount are
 * move-only owners that let go in their destructors. A mounted file system keeps its device in
 * use, so a test should unmount before it expects the image to be free.
 */
#include "tests/support/loop_device_linux.h"

#include <fcntl.h>
#include <linux/loop.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>

namespace btndim::testing {

std::optional<LoopDevice> LoopDevice::Attach(const std::filesystem::path& image, bool direct_io,
                                             std::string& error) {
  const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  if (control < 0) {
    error = std::string("no /dev/loop-control: ") + std::strerror(errno);
    return std::nullopt;
  }
  const int backing = ::open(image.c_str(), O_RDWR | O_CLOEXEC | (direct_io ? O_DIRECT : 0));
  if (backing < 0) {
    error = "the image cannot be opened" + std::string(direct_io ? " for direct I/O: " : ": ") +
            std::strerror(errno);
    ::close(control);
    return std::nullopt;
  }
  std::optional<LoopDevice> device;
  // The 100 tries are shared by lost races and by nodes that cannot be opened yet; the latter cost
  // 10 ms each, so the wait is about a second at most.
  for (int tries = 0; !device && tries < 100; ++tries) {
    const int number = ::ioctl(control, LOOP_CTL_GET_FREE);
    if (number < 0) {
      error = std::string("no free loop device: ") + std::strerror(errno);
      break;
    }
    const std::string path = "/dev/loop" + std::to_string(number);
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
      // The device node may not be there yet.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    loop_config config{};
    config.fd = static_cast<unsigned>(backing);
    config.info.lo_flags = LO_FLAGS_AUTOCLEAR | (direct_io ? LO_FLAGS_DIRECT_IO : 0);
    // One ioctl sets both the image and the flags, so the device is never bound without autoclear.
    if (::ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
      device.emplace(LoopDevice(fd, path));
    } else {
      // EBUSY: another process bound it between the two steps; ask again.
      const int why = errno;
      ::close(fd);
      // The error number was saved because close() may change errno.
      if (why != EBUSY) {
        error = "LOOP_CONFIGURE of " + path + ": " + std::strerror(why);
        break;
      }
    }
  }
  // The device holds the image now.
  ::close(backing);
  ::close(control);
  if (!device && error.empty()) error = "every free loop device was taken first";
  return device;
}

// The source is left with -1, so its destructor closes nothing and the device stays bound for the
// new owner.
LoopDevice::LoopDevice(LoopDevice&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

LoopDevice::~LoopDevice() {
  // Autoclear: the device lets the image go once this, the last user, closes it.
  if (fd_ >= 0) ::close(fd_);
}

// Asks the kernel for the flag in force, which may differ from the one requested in Attach.
bool LoopDevice::direct_io() const {
  loop_info64 info{};
  return ::ioctl(fd_, LOOP_GET_STATUS64, &info) == 0 && (info.lo_flags & LO_FLAGS_DIRECT_IO) != 0;
}

std::string LoopDevice::WriteCache() const {
  // For /dev/loop7 this reads /sys/block/loop7/queue/write_cache; if that cannot be read, the
  // result is empty.
  std::ifstream file("/sys/block/" + path_.substr(path_.rfind('/') + 1) + "/queue/write_cache");
  std::string cache;
  std::getline(file, cache);
  return cache;
}

std::optional<Mount> Mount::At(const std::string& device, const std::filesystem::path& target,
                               const std::string& type, const std::string& options,
                               std::string& error) {
  if (::mount(device.c_str(), target.c_str(), type.c_str(), 0,
              options.empty() ? nullptr : options.c_str()) != 0) {
    error = "mount " + type + " (" + options + "): " + std::strerror(errno);
    return std::nullopt;
  }
  return Mount(target);
}

bool Mount::Unmount() {
  // 50 tries 100 ms apart give a holder about five seconds. EINVAL (not a mount point) and ENOENT
  // (no such folder) count as unmounted. An empty target_ means nothing is left to do, so a
  // repeated call or a moved-from object returns true at once.
  for (int tries = 0; !target_.empty() && tries < 50; ++tries) {
    if (::umount(target_.c_str()) == 0 || errno == EINVAL || errno == ENOENT) {
      target_.clear();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  return target_.empty();
}

// The order matters: making / private before unshare() would change propagation in the namespace
// shared with other processes.
bool InMountNamespaceOfItsOwn(std::string& error) {
  if (::unshare(CLONE_NEWNS) != 0) {
    error = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    return false;
  }
  // Nothing mounted here is seen outside, nor anything propagated in.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    error = std::string("making / private: ") + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace btndim::testing

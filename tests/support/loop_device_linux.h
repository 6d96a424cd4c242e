#ifndef BTNDIM_TESTS_SUPPORT_LOOP_DEVICE_LINUX_H_
#define BTNDIM_TESTS_SUPPORT_LOOP_DEVICE_LINUX_H_

#include <filesystem>
#include <optional>
#include <string>

namespace btndim::testing {

// A loop device on an image file, taken without a race: the kernel names a free device, which
// is bound in one step and taken again if another process bound it first. It frees itself once
// the last user lets it go (autoclear), so nothing is left when the test ends, however it ends.
class LoopDevice {
 public:
  // With `direct_io`, the kernel keeps no copy of the image's blocks of its own. Nothing, with
  // the reason in `error`, where no loop device can be had.
  static std::optional<LoopDevice> Attach(const std::filesystem::path& image, bool direct_io,
                                          std::string& error);
  LoopDevice(LoopDevice&& other) noexcept;
  LoopDevice& operator=(LoopDevice&&) = delete;
  LoopDevice(const LoopDevice&) = delete;
  ~LoopDevice();

  [[nodiscard]] const std::string& path() const { return path_; }
  // Whether the device reads and writes the image with direct I/O.
  [[nodiscard]] bool direct_io() const;
  // What the block layer takes the device's cache to be ("write back", or "write through",
  // where it sends the device no flushes).
  [[nodiscard]] std::string WriteCache() const;

 private:
  LoopDevice(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::string path_;
};

// A file system mounted at a folder, unmounted when the object goes.
class Mount {
 public:
  // Mounts the device `device` of file-system type `type` at `target` with `options`. Nothing,
  // with the system's reason in `error`, if it is refused.
  static std::optional<Mount> At(const std::string& device, const std::filesystem::path& target,
                                 const std::string& type, const std::string& options,
                                 std::string& error);
  Mount(Mount&& other) noexcept : target_(std::move(other.target_)) { other.target_.clear(); }
  Mount& operator=(Mount&&) = delete;
  Mount(const Mount&) = delete;
  ~Mount() { static_cast<void>(Unmount()); }

  // False if it stays mounted: something holds it (the system probing a device it just saw
  // change, say) for longer than a few tries.
  [[nodiscard]] bool Unmount();

 private:
  explicit Mount(std::filesystem::path target) : target_(std::move(target)) {}
  std::filesystem::path target_;
};

// Puts this process in a mount namespace of its own, whose mounts go with it (and with them the
// loop devices they hold), however it ends. False, with the reason, where it cannot.
[[nodiscard]] bool InMountNamespaceOfItsOwn(std::string& error);

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_LOOP_DEVICE_LINUX_H_

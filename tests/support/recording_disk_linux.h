#ifndef BTNDIM_TESTS_SUPPORT_RECORDING_DISK_LINUX_H_
#define BTNDIM_TESTS_SUPPORT_RECORDING_DISK_LINUX_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct fuse_session;

namespace btndim::testing {

// One step the disk was asked for: a write of `length` bytes at `offset` (kept at `data_at` in
// the log's data file), or a flush of its cache.
struct DiskStep {
  bool flush = false;
  std::uint64_t offset = 0;
  std::uint32_t length = 0;
  std::uint64_t data_at = 0;
};

// A disk image in a file system of the test's own (FUSE), which records, in the order they
// come, every write the kernel makes to it and every flush of its cache, as a loop device on it
// sends them: a disk whose cache a power cut may take. The kernel keeps no copy of the image of
// its own (every read and write comes here), so what is recorded is all the disk was told.
// Its FUSE loop is one thread: a write answered before a flush is asked for is recorded before
// it. Its mount goes when the object goes, once nothing holds the image open.
class RecordingDisk {
 public:
  // An image of `size` bytes, all zero, under `dir`, with the log's data beside it. Null, with
  // the reason in `refusal`, where no FUSE file system can be mounted here.
  static std::unique_ptr<RecordingDisk> Start(const std::filesystem::path& dir, std::uint64_t size,
                                              std::string& refusal);
  RecordingDisk(const RecordingDisk&) = delete;
  RecordingDisk& operator=(const RecordingDisk&) = delete;
  ~RecordingDisk();

  // The image, to put a loop device on.
  [[nodiscard]] std::filesystem::path image() const { return mount_point_ / "disk"; }

  // From now on every write and flush is recorded; what the image holds now is written to
  // `base` (with its holes), the disk as the first recorded step finds it.
  [[nodiscard]] bool StartRecording(const std::filesystem::path& base);
  // How many steps are recorded so far.
  [[nodiscard]] std::size_t position();
  // Ends the recording; the steps, in order.
  [[nodiscard]] std::vector<DiskStep> StopRecording();
  // The log's data file, where each write's bytes are kept.
  [[nodiscard]] const std::filesystem::path& data_file() const { return data_path_; }

 private:
  RecordingDisk() = default;
  static void Serve(RecordingDisk* disk);

  friend struct RecordingDiskOps;
  void Write(const char* data, std::size_t length, std::uint64_t offset, int& error);
  void Flush();

  std::filesystem::path mount_point_;
  std::filesystem::path data_path_;
  std::uint64_t size_ = 0;
  int backing_ = -1;
  int data_ = -1;
  fuse_session* session_ = nullptr;
  std::thread loop_;

  std::mutex mutex_;  // guards what follows, touched by the FUSE thread and the test's
  bool recording_ = false;
  std::uint64_t data_size_ = 0;
  std::vector<DiskStep> steps_;
};

// Copies `from` to a new file `to`, its data only: its holes stay holes.
[[nodiscard]] bool CopySparse(const std::filesystem::path& from, const std::filesystem::path& to);

// Writes the bytes of `step` (a write) from the log's data file `data` to the image `image`.
[[nodiscard]] bool ApplyStep(int data, int image, const DiskStep& step);

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_RECORDING_DISK_LINUX_H_

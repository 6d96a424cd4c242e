#ifndef BTNDIM_PLATFORM_OUTPUT_FILE_H_
#define BTNDIM_PLATFORM_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace btndim {

// A new file being written in binary. It only stays on disk once Commit() succeeds: destroyed
// before that, it is closed and removed, so no partial file is left behind. Move-only.
class OutputFile {
 public:
  // Creates `path` as a new file in one step. Fails if anything at all exists under that name: an
  // existing file is never replaced or cut short, and a symbolic link is never followed.
  [[nodiscard]] static std::optional<OutputFile> CreateNew(const std::string& path);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Writes all `count` bytes. False if any of them could not be written (disk full, file-size
  // limit, I/O error).
  [[nodiscard]] bool Write(const void* data, std::size_t count);

  // Closes the file and keeps it. False if the close reports an error; the file is then removed
  // like an uncommitted one.
  [[nodiscard]] bool Commit();

 private:
  OutputFile(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void Abandon() noexcept;

  std::intptr_t handle_;  // a file descriptor on POSIX, a HANDLE on Windows; -1 when none
  std::string path_;      // empty once committed or moved from
};

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_OUTPUT_FILE_H_

#ifndef BTNDIM_PLATFORM_OUTPUT_FILE_H_
#define BTNDIM_PLATFORM_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace btndim {

enum class CommitResult {
  kOk,
  kNotNamed,    // the name could not be given: something exists under it, or it is not a valid name
  kNotWritten,  // the file could not be made whole (a failed close)
};

// A new file being written in binary, which is given its name only once it is whole. Until then
// it has no name in the folder (Linux: O_TMPFILE) or, where the file system has no unnamed
// files, a private temporary one that no "*.tga" search matches (".btndim-*.tmp"), so no partial
// file ever shows under the name, not even when the process is killed. Move-only; destroyed
// before Commit() succeeds, it leaves nothing behind. A process killed outright (SIGKILL) while
// it holds a temporary name leaves that one file; an unnamed file vanishes with the process.
class OutputFile {
 public:
  // Starts the file that Commit() will name `path`, in the folder of `path`. Fails if that folder
  // takes no new file (no permission, read-only, full).
  [[nodiscard]] static std::optional<OutputFile> CreateNew(const std::string& path);

  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Writes all `count` bytes. False if any of them could not be written (disk full, file-size
  // limit, I/O error).
  [[nodiscard]] bool Write(const void* data, std::size_t count);

  // Gives the written file its name, in one step that fails if anything at all exists under it
  // (a file, a folder, a link, even a dangling one): nothing is ever replaced or followed. Then
  // closes it. On any failure nothing is left behind.
  [[nodiscard]] CommitResult Commit();

 private:
  OutputFile(std::intptr_t handle, std::string path, std::string temporary_path)
      : handle_(handle), path_(std::move(path)), temporary_path_(std::move(temporary_path)) {}
  void Abandon() noexcept;

  std::intptr_t handle_;        // a file descriptor on POSIX, a HANDLE on Windows; -1 when none
  std::string path_;            // the name the file gets
  std::string temporary_path_;  // its name until then; empty for a file with no name yet
};

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_OUTPUT_FILE_H_

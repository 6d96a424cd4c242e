#ifndef BTNDIM_PLATFORM_OUTPUT_FILE_H_
#define BTNDIM_PLATFORM_OUTPUT_FILE_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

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

  OutputFile(OutputFile&&) noexcept;
  OutputFile& operator=(OutputFile&&) noexcept;
  ~OutputFile();

  // Writes all `count` bytes. False if any of them could not be written (disk full, file-size
  // limit, I/O error).
  [[nodiscard]] bool Write(const void* data, std::size_t count);

  // Gives the written file its name, in one step that fails if anything at all exists under it
  // (a file, a folder, a link, even a dangling one): nothing is ever replaced or followed. Then
  // closes it. On any failure nothing is left behind. The file is done with either way: nothing
  // but destruction may follow.
  [[nodiscard]] CommitResult Commit();

 private:
  // The system's own handle, in its owner, the name to give and the temporary name, if any; its
  // destructor closes the file and removes a temporary name, so what is not named goes.
  struct State;
  explicit OutputFile(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_OUTPUT_FILE_H_

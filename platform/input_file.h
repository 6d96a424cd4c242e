#ifndef BTNDIM_PLATFORM_INPUT_FILE_H_
#define BTNDIM_PLATFORM_INPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace btndim {

// A regular file open for binary reading. Move-only; the destructor closes it.
class InputFile {
 public:
  // Opens `path` for reading. Succeeds only for a regular file (a symbolic link to one counts).
  // Never blocks: a FIFO or a device under that name is refused without being read.
  [[nodiscard]] static std::optional<InputFile> Open(const std::string& path);

  InputFile(InputFile&&) noexcept;
  InputFile& operator=(InputFile&&) noexcept;
  ~InputFile();

  // The file's size in bytes when it was opened.
  [[nodiscard]] std::uint64_t size() const;

  // Reads up to `count` bytes from the current position into `buffer`; fewer only at the end of
  // the file. Returns the number read, or nothing on a read error.
  [[nodiscard]] std::optional<std::size_t> Read(void* buffer, std::size_t count);

 private:
  struct State;  // the system's own handle, in its owner, and the size
  explicit InputFile(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_INPUT_FILE_H_

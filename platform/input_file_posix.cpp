#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#include <utility>

#include "platform/fd_io_posix.h"
#include "platform/unique_fd_posix.h"

namespace btndim {

struct InputFile::State {
  UniqueFd fd;
  std::uint64_t size = 0;
};

InputFile::InputFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
InputFile::InputFile(InputFile&&) noexcept = default;
InputFile& InputFile::operator=(InputFile&&) noexcept = default;
InputFile::~InputFile() = default;

std::optional<InputFile> InputFile::Open(const std::string& path) {
  // O_NONBLOCK: opening a FIFO or a device must not wait for a writer or a carrier. It does not
  // change how a regular file reads.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return InputFile(
      std::make_unique<State>(State{std::move(fd), static_cast<std::uint64_t>(info.st_size)}));
}

std::uint64_t InputFile::size() const { return state_->size; }

std::optional<std::size_t> InputFile::Read(void* buffer, std::size_t count) {
  return ReadFull(state_->fd.get(), buffer, count);
}

}  // namespace btndim

#include "platform/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "platform/fd_io_posix.h"
#include "platform/unique_fd_posix.h"

namespace btndim {
namespace {

// The folder a path's file lies in, as a path of its own.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file's own descriptor as a name that linkat() can follow, without privileges.
std::string ProcFdPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A file with no name in `folder`, or -1. `fallback` is set where the file system (or an old
// kernel) has no unnamed files, and a temporary name must do.
int CreateUnnamed(const std::string& folder, bool& fallback) {
  fallback = true;
#ifdef O_TMPFILE
  // linkat() through /proc gives the file its name; without /proc there is no way to.
  static const bool proc_fd_usable = ::access("/proc/self/fd", X_OK) == 0;
  if (!proc_fd_usable) return -1;
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) fallback = false;
  return fd;
#else
  static_cast<void>(folder);
  return -1;
#endif
}

// A new file under a temporary name in `folder` that no "*.tga" search matches and that no
// other file has: the process's number and a count, created with O_EXCL so it never collides.
int CreateTemporary(const std::string& folder, std::string& name_out) {
  static std::atomic<unsigned> count{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[64];
    static_cast<void>(std::snprintf(name, sizeof name, "/.btndim-%ld-%u.tmp",
                                    static_cast<long>(::getpid()), count++));
    name_out = folder + name;
    const int fd =
        ::open(name_out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Gives the file at `from` the name `to` without replacing anything there.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A file system or kernel without it: a new link fails if the name exists; then the
  // temporary name goes.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

struct OutputFile::State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    fd.Reset();
    // An unnamed file goes with its descriptor; a temporary name is ours alone to remove.
    if (!temporary_path.empty()) ::unlink(temporary_path.c_str());
  }

  std::string path;            // the name the file gets
  std::string temporary_path;  // its name until then; empty for a file with no name yet
  UniqueFd fd;
};

OutputFile::OutputFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;
OutputFile::~OutputFile() = default;

std::optional<OutputFile> OutputFile::CreateNew(const std::string& path) {
  // All memory is taken before the file is made, so running out of it never strands the file.
  auto state = std::make_unique<State>();
  state->path = path;
  const std::string folder = FolderOf(path);
  bool fallback = false;
  state->fd.Reset(CreateUnnamed(folder, fallback));
  if (state->fd.valid()) return OutputFile(std::move(state));
  if (!fallback) return std::nullopt;
  std::string temporary;
  state->fd.Reset(CreateTemporary(folder, temporary));
  if (!state->fd.valid()) return std::nullopt;
  state->temporary_path = std::move(temporary);
  return OutputFile(std::move(state));
}

bool OutputFile::Write(const void* data, std::size_t count) {
  return WriteAll(state_->fd.get(), data, count);
}

CommitResult OutputFile::Commit() {
  // Whatever happens here, the file is done with: what is left of it goes with `file`.
  const std::unique_ptr<State> file = std::move(state_);
  if (file->temporary_path.empty()) {
    // linkat() fails if anything exists under the name, a dangling link included. close()
    // comes after, since the descriptor is the file's only handle; a failed close (a failed
    // write-back, on NFS say) takes the name away again, which this process just gave.
    const std::string fd_path = ProcFdPath(file->fd.get());
    if (::linkat(AT_FDCWD, fd_path.c_str(), AT_FDCWD, file->path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      return CommitResult::kNotNamed;
    }
    if (!file->fd.Close()) {
      ::unlink(file->path.c_str());
      return CommitResult::kNotWritten;
    }
    return CommitResult::kOk;
  }
  // A temporary name: the file is closed whole first, then renamed.
  if (!file->fd.Close()) return CommitResult::kNotWritten;
  if (!RenameWithoutReplacing(file->temporary_path, file->path)) return CommitResult::kNotNamed;
  file->temporary_path.clear();
  return CommitResult::kOk;
}

}  // namespace btndim

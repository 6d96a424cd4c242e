#include "platform/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/fd_io_posix.h"
#include "platform/folder_sync_posix.h"
#include "platform/group_sync_posix.h"
#include "platform/temporary_name.h"
#include "platform/unique_fd_posix.h"

namespace btndim {
namespace {

// The folder a path's file lies in, as a path of its own.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file's own descriptor as a name that linkat() can follow, without privileges. Formed in a
// buffer of its own, so naming a copy takes no memory.
struct ProcFdPath {
  explicit ProcFdPath(int fd) {
    static_cast<void>(std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd));
  }
  char text[32];
};

// The errors that mean "this file system (or kernel) has no such call", as the system calls'
// manual pages give them: the next way of publishing a copy is tried on these, and only these.
bool NotSupportedHere(int error) {
  return error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL || error == ENOSYS;
}

// A file with no name in `folder`, or -1. `fallback` is set where the file system (or an old
// kernel) has no unnamed files, and a temporary name must do.
int CreateUnnamed(const std::string& folder, bool& fallback) {
  fallback = true;
#ifdef O_TMPFILE
  // linkat() through /proc gives the file its name; without /proc there is no way to.
  static const bool proc_fd_usable = ::access("/proc/self/fd", X_OK) == 0;
  if (!proc_fd_usable) return -1;
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  // A kernel without O_TMPFILE takes it for O_DIRECTORY and says EISDIR.
  if (fd >= 0 || (!NotSupportedHere(errno) && errno != EISDIR)) fallback = false;
  return fd;
#else
  static_cast<void>(folder);
  return -1;
#endif
}

// A new file under a temporary name in `folder` that no other file has, created with O_EXCL so
// it never collides; -1 if none could be made.
int CreateTemporary(const std::string& folder, std::string& name_out) {
  int fd = -1;
  static_cast<void>(CreateUnderTemporaryName(
      folder + "/", static_cast<unsigned long>(::getpid()), name_out,
      [&fd](const std::string& name) {
        fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0) return TemporaryCreation::kCreated;
        return errno == EEXIST ? TemporaryCreation::kNameTaken : TemporaryCreation::kFailed;
      }));
  return fd;
}

// Gives the file at `from` the name `to` without replacing anything there, by the first of these
// that the file system has: renameat2() with RENAME_NOREPLACE; a new link, which fails if the
// name exists, and then the temporary name goes; a look that the name is free, then rename().
// The last cannot stop a file that appears under `to` between the look and the rename from being
// replaced; it serves file systems that have no other way (some FUSE and shared-folder ones).
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (!NotSupportedHere(errno)) return false;
#endif
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  // link() says EPERM where the file system has no hard links.
  if (!NotSupportedHere(errno) && errno != EPERM) return false;
  struct stat existing {};
  if (::lstat(to.c_str(), &existing) == 0 || errno != ENOENT) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Puts one file's bytes on stable storage. A file system that has no sync at all for its files
// says so (EINVAL, ENOTSUP): what it holds is then as safe as it can be made.
bool SyncData(int fd) { return ::fdatasync(fd) == 0 || NotSupportedHere(errno); }

// Starts writing the file's bytes out to the disk, without waiting for it.
void StartWritingBack(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
  static_cast<void>(::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE));
#else
  static_cast<void>(fd);
#endif
}

// Waits for the file's own write-back and says whether it failed. It asks the disk to flush
// nothing: the journal's commit that the folder's sync brings does that.
bool WrittenBackWithoutError(int fd) {
#ifdef SYNC_FILE_RANGE_WRITE
  return ::sync_file_range(
             fd, 0, 0,
             SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0;
#else
  return SyncData(fd);
#endif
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
  std::string folder;          // the folder it lies in
  std::string temporary_path;  // its name until then; empty for a file with no name yet
  UniqueFd fd;
  // Set by SyncAll where the file system writes a link count only with the file itself; the
  // file is then named (`named`) with its descriptor still open, for that sync.
  bool sync_once_named = false;
  bool named = false;
  bool synced_once_named = false;
  // Set by SyncStepFor: whether its bytes go with a sync of the whole file system, and its name
  // with another (CommitAll).
  FileSystemSync file_system_sync = FileSystemSync::kNone;
  std::uint64_t size = 0;  // bytes written
};

OutputFile::OutputFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;
OutputFile::~OutputFile() = default;

std::optional<OutputFile> OutputFile::CreateNew(const std::string& path, TemporaryNames temporary) {
  // All memory is taken before the file is made, so running out of it never strands the file.
  auto state = std::make_unique<State>();
  state->path = path;
  state->folder = FolderOf(path);
  bool fallback = false;
  state->fd.Reset(CreateUnnamed(state->folder, fallback));
  if (state->fd.valid()) return OutputFile(std::move(state));
  if (!fallback || temporary == TemporaryNames::kRefused) return std::nullopt;
  std::string temporary_path;
  state->fd.Reset(CreateTemporary(state->folder, temporary_path));
  if (!state->fd.valid()) return std::nullopt;
  state->temporary_path = std::move(temporary_path);
  return OutputFile(std::move(state));
}

bool OutputFile::Write(const void* data, std::size_t count) {
  state_->size += count;
  return WriteAll(state_->fd.get(), data, count);
}

bool OutputFile::LeftBehindByAKill() const { return !state_->temporary_path.empty(); }

void OutputFile::SyncAll(OutputFile* const* files, std::size_t count) noexcept {
  if (count == 0) return;
  const GroupSync way = GroupSyncOf(files[0]->state_->fd.get());
  // Every copy's write-back started before any is waited for, so the disk has them all at once.
  for (std::size_t i = 0; i < count; ++i) StartWritingBack(files[i]->state_->fd.get());
  for (std::size_t i = 0; i < count; ++i) {
    State& file = *files[i]->state_;
    const bool written = way == GroupSync::kWriteBackThenFolder
                             ? WrittenBackWithoutError(file.fd.get())
                             : SyncData(file.fd.get());
    files[i]->durability_ = written ? Durability::kSynced : Durability::kFailed;
    file.sync_once_named = way == GroupSync::kEachFileAndItsName && file.temporary_path.empty();
  }
}

SyncStep OutputFile::SyncStepFor(OutputFile* const* files, std::size_t count) noexcept {
  std::uint64_t own = 0;
  for (std::size_t i = 0; i < count; ++i) own += files[i]->state_->size;
  // One file's own sync is one commit already.
  const FileSystemSync way =
      count > 1 ? FileSystemSyncOf(files[0]->state_->fd.get(), own) : FileSystemSync::kNone;
  for (std::size_t i = 0; i < count; ++i) files[i]->state_->file_system_sync = way;
  return way == FileSystemSync::kNone ? SyncStep{&SyncAll, true} : SyncStep{&SyncFileSystem, false};
}

void OutputFile::SyncFileSystem(OutputFile* const* files, std::size_t count) {
  if (count == 0) return;
  // Through the group's first copy, made before any of the group was written: syncfs reports a
  // failure to write anything of the file system since the descriptor it is given was opened, so
  // one that came before this sync (a write-back of the kernel's own) is not missed either. It
  // may be another program's; the group is then not written, which is the safe side.
  const bool synced = ::syncfs(files[0]->state_->fd.get()) == 0;
  for (std::size_t i = 0; i < count; ++i) {
    files[i]->durability_ = synced ? Durability::kSynced : Durability::kFailed;
  }
}

void OutputFile::SyncEachOnceNamed(OutputFile* const* files, std::size_t count) {
  // Each file of a share is its thread's alone.
  for (std::size_t i = 0; i < count; ++i) files[i]->SyncOnceNamed();
}

CommitResult OutputFile::Commit() {
  const CommitResult named = Name();
  if (named == CommitResult::kOk) SyncOnceNamed();
  const CommitResult result = KeptOnceNamed(named);
  // The file is done with either way; what was not named goes with its state.
  state_.reset();
  return result;
}

CommitResult OutputFile::KeptOnceNamed(CommitResult named) noexcept {
  const State& file = *state_;
  if (named != CommitResult::kOk || !file.sync_once_named || file.synced_once_named) return named;
  ::unlink(file.path.c_str());
  return CommitResult::kNotWritten;
}

void OutputFile::SyncOnceNamed() noexcept {
  State& file = *state_;
  if (!file.named || !file.sync_once_named) return;
  const bool synced = ::fsync(file.fd.get()) == 0 || NotSupportedHere(errno);
  file.synced_once_named = file.fd.Close() && synced;
}

void OutputFile::CommitAll(OutputFile* const* files, std::size_t count, CommitResult* results,
                           const ShareRunner& runner) noexcept {
  bool named = false;
  bool again = false;
  for (std::size_t i = 0; i < count; ++i) {
    results[i] = files[i]->Name();
    named = named || results[i] == CommitResult::kOk;
    again = again || (results[i] == CommitResult::kOk && files[i]->state_->sync_once_named);
  }
  // The link counts the names gave, on the disk before the folder's sync puts the names there;
  // a file whose sync failed loses its name again.
  if (again) {
    runner.RunInShares(files, count, &SyncEachOnceNamed);
    named = false;
    for (std::size_t i = 0; i < count; ++i) {
      results[i] = files[i]->KeptOnceNamed(results[i]);
      named = named || results[i] == CommitResult::kOk;
    }
  }
  // The names, on the disk before anything tells of them (and where the file system's journal
  // carries the files' bytes, those too; on ext4 without a journal, where the bytes went with a
  // sync of the whole file system, the names and link counts go with another, whose last writes
  // the folder's sync then flushes from the disk's cache). A folder whose sync fails may lose
  // them, or leave them on bytes that never got there: they are taken away again, and the files
  // were not written. (Only a group with something named is sure to have a first file.)
  if (named && !SyncFolder(files[0]->state_->folder, files[0]->state_->file_system_sync ==
                                                         FileSystemSync::kBeforeAndAfterNames)) {
    for (std::size_t i = 0; i < count; ++i) {
      if (results[i] != CommitResult::kOk) continue;
      ::unlink(files[i]->state_->path.c_str());
      results[i] = CommitResult::kNotWritten;
    }
  }
  for (std::size_t i = 0; i < count; ++i) files[i]->state_.reset();
}

bool OutputFile::CommitRunsShares(OutputFile* const* files, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    if (files[i]->state_->sync_once_named) return true;
  }
  return false;
}

CommitResult OutputFile::NameOrDiscard(bool whole) {
  // What is left of a file not named goes with the state, once the caller is done with it.
  State* const file = state_.get();
  if (!whole) return CommitResult::kNotWritten;
  if (file->temporary_path.empty()) {
    // linkat() fails if anything exists under the name, a dangling link included. close()
    // comes after, since the descriptor is the file's only handle; a failed close (a failed
    // write-back, on NFS say) takes the name away again, which this process just gave.
    const ProcFdPath fd_path(file->fd.get());
    if (::linkat(AT_FDCWD, fd_path.text, AT_FDCWD, file->path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      return CommitResult::kNotNamed;
    }
    file->named = true;
    // Kept open for the sync once named (SyncOnceNamed), which closes it.
    if (file->sync_once_named) return CommitResult::kOk;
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

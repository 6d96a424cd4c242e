#ifndef BTNDIM_PLATFORM_OUTPUT_FILE_H_
#define BTNDIM_PLATFORM_OUTPUT_FILE_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace btndim {

class OutputFile;

// Runs `step` over a run of files, split among the caller's threads where it has some, a share
// each, and returns once every share is done: what CommitAll() waits for the disk with, file by
// file, so that the disk has them all at once. A function and its owner rather than a virtual
// call, so nothing in the run checks a type at run time.
struct ShareRunner {
  using Step = void (*)(OutputFile* const* files, std::size_t count);
  using Run = void (*)(void* owner, OutputFile* const* files, std::size_t count, Step step);

  void RunInShares(OutputFile* const* files, std::size_t count, Step step) const {
    run(owner, files, count, step);
  }

  Run run;
  void* owner;
};

// How a group of files is put on its way to stable storage: `step` over them all, split among
// the caller's threads, a share each (`in_shares`), or run over the whole group on one thread.
struct SyncStep {
  ShareRunner::Step step;
  bool in_shares;
};

// Whether a new file may be made under a temporary name where its file system has no unnamed
// files (see OutputFile): refused, such a file is not made at all, for a caller that must never
// leave more than one temporary name to a kill while it makes several files at once.
enum class TemporaryNames { kAllowed, kRefused };

enum class CommitResult {
  kOk,
  kNotNamed,    // the name could not be given: something exists under it, or it is not a valid name
  kNotWritten,  // the file could not be made whole (a failed close)
};

// A new file being written in binary, which is given its name only once it is whole and its bytes
// are on stable storage. Until then it has no name in the folder (Linux: O_TMPFILE) or, where the
// file system has no unnamed files, a private temporary one that no "*.tga" search matches
// (".btndim-*.tmp"), so no partial or empty file ever shows under the name, not when the process
// is killed and not when the machine loses power. Move-only; destroyed before Commit() succeeds,
// it leaves nothing behind. A process killed outright (SIGKILL) while it holds a temporary name
// leaves that one file (see LeftBehindByAKill); an unnamed file vanishes with the process.
class OutputFile {
 public:
  // Starts the file that Commit() will name `path`, in the folder of `path`. Fails if that folder
  // takes no new file (no permission, read-only, full), or if the file could only be made under
  // a temporary name and `temporary` refuses that.
  [[nodiscard]] static std::optional<OutputFile> CreateNew(
      const std::string& path, TemporaryNames temporary = TemporaryNames::kAllowed);

  OutputFile(OutputFile&&) noexcept;
  OutputFile& operator=(OutputFile&&) noexcept;
  ~OutputFile();

  // Writes all `count` bytes. False if any of them could not be written (disk full, file-size
  // limit, I/O error).
  [[nodiscard]] bool Write(const void* data, std::size_t count);

  // True while a kill outright would leave the file behind under its temporary name (POSIX, on a
  // file system without unnamed files): such a file is best named as soon as it is whole.
  [[nodiscard]] bool LeftBehindByAKill() const;

  // Puts the bytes of every file of `files` on their way to stable storage, together, waiting
  // for these files alone, not for what other programs left unwritten: where the file system's
  // journal commits in order (ext4 with a journal, xfs), each file's own write-back is waited for,
  // and the folder's sync after the names (CommitAll) makes bytes and names durable together;
  // elsewhere each file is synced by itself, and where the file system keeps a file's link count
  // with the file alone (ext4 without a journal), a file made with no name is synced again once
  // it is named. A file whose bytes did not get there fails its Commit() as not written. Each
  // may be in `files` once. May run on another thread than the one that made the files, so long
  // as nothing else touches them meanwhile.
  static void SyncAll(OutputFile* const* files, std::size_t count) noexcept;

  // How the written files of `files`, in one folder, are best put on their way to stable
  // storage now: SyncAll() in shares, or, where one sync of the whole file system costs less
  // (POSIX: btrfs and ext4 without a journal, while the system holds little else unwritten; see
  // FileSystemSync), that sync, on one thread, after which CommitAll() does what the file
  // system needs once the files are named. Asked for each group anew, since another program may
  // start writing at any time. Run the step before anything else touches the files.
  [[nodiscard]] static SyncStep SyncStepFor(OutputFile* const* files, std::size_t count) noexcept;

  // Names each file of `files` in turn (as Commit() does, results[i] for files[i]), then makes
  // the names durable too, and with them anything of the files a file system keeps with a name:
  // on POSIX, one sync of the folder they lie in, which must be the same for all; should that
  // fail, the names are taken away again and every file is not written. This is the
  // whole order that a power cut cannot break: bytes (SyncAll, or Commit's own sync), then
  // names, then whatever the file system needs once a file is named (see SyncAll), then the
  // folder. Nothing may tell of a named file before this returns. The file-by-file syncs after
  // naming run through `runner`.
  static void CommitAll(OutputFile* const* files, std::size_t count, CommitResult* results,
                        const ShareRunner& runner) noexcept;

  // Whether CommitAll() of the synced files of `files` runs file-by-file syncs through its
  // runner (POSIX: ext4 without a journal, where each copy made with no name is synced again once
  // named); where it does not, the runner's threads may sync other files meanwhile.
  [[nodiscard]] static bool CommitRunsShares(OutputFile* const* files, std::size_t count) noexcept;

  // Gives the written file its name, in one step that fails if anything at all exists under it
  // (a file, a folder, a link, even a dangling one): nothing is ever replaced or followed. The
  // one exception is a file system that has neither an exclusive rename nor hard links (some
  // FUSE and shared folders, POSIX): there the name is looked at and then given, and a file that
  // another program makes under it between the two is replaced. Then closes it. Syncs the file
  // first unless SyncAll() did. On any failure nothing is left behind. The file is done with
  // either way: nothing but destruction may follow. The name, and on some file systems the bytes
  // too (see SyncAll), are on stable storage only once CommitAll() has synced the folder.
  [[nodiscard]] CommitResult Commit();

 private:
  // The system's own handle, in its owner, the name to give and the temporary name, if any; its
  // destructor closes the file and removes a temporary name, so what is not named goes.
  struct State;
  explicit OutputFile(std::unique_ptr<State> state);

  // Where the file's bytes stand on their way to stable storage.
  enum class Durability { kPending, kSynced, kFailed };

  // Commit() but that the state stays, for CommitAll() to take the name away again.
  [[nodiscard]] CommitResult Name();
  // POSIX only: the sync of a file named with no name before, where its file system needs one
  // (SyncAll), then its close, and nothing where no such sync is needed; and `named` as that
  // sync leaves it, the name taken away again where it failed.
  void SyncOnceNamed() noexcept;
  [[nodiscard]] CommitResult KeptOnceNamed(CommitResult named) noexcept;
  // SyncOnceNamed() for each of a share of files, on the thread that runs the share.
  static void SyncEachOnceNamed(OutputFile* const* files, std::size_t count);
  // POSIX only: the step SyncStepFor() gives where one sync of the whole file system pays.
  static void SyncFileSystem(OutputFile* const* files, std::size_t count);
  // Name() once the bytes are synced (`whole`) or could not be: names the file, or closes it
  // for the state to drop.
  [[nodiscard]] CommitResult NameOrDiscard(bool whole);

  std::unique_ptr<State> state_;
  Durability durability_ = Durability::kPending;
};

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_OUTPUT_FILE_H_

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/output_file.h"
#include "platform/output_file_steps_windows.h"
#include "platform/temporary_name.h"
#include "platform/unique_handle_windows.h"
#include "platform/wide_string_windows.h"

namespace btndim {
namespace {

// `path` as a zero-terminated wide string in `wide`, which holds kMaxWidePath units; no memory is
// taken, so the ways out of a failed copy work when memory has run out. False if it is too long.
bool WidePath(const std::string& path, wchar_t* wide) {
  if (path.empty()) return false;
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                           wide, static_cast<int>(kMaxWidePath - 1));
  if (length <= 0) return false;
  wide[length] = L'\0';
  return true;
}

bool DeleteByName(const std::string& path) {
  wchar_t wide[kMaxWidePath];
  return WidePath(path, wide) && ::DeleteFileW(wide);
}

// The folder part of a path, with its separator, or nothing for a bare name.
std::string FolderPrefixOf(const std::string& path) {
  const std::size_t separator = path.find_last_of("/\\");
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

// Marks the open file to be deleted when its last handle closes, or takes that back. While the
// mark is set the file goes away by itself if the process dies. False where the file system
// refuses it.
bool DeleteOnClose(HANDLE file, bool on) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = on ? TRUE : FALSE;
  return ::SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

enum class Renamed { kYes, kNameTaken, kRefused };

// Gives the open file the name `path` through its handle, replacing nothing.
Renamed RenameOpenFile(HANDLE file, const std::string& path) {
  RenameRequest request;
  if (!PrepareRename(path, request)) return Renamed::kRefused;
  if (::SetFileInformationByHandle(file, FileRenameInfo, &request.info, request.size)) {
    return Renamed::kYes;
  }
  const DWORD error = ::GetLastError();
  return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Renamed::kNameTaken
                                                                     : Renamed::kRefused;
}

}  // namespace

void DiscardTemporary(UniqueHandle& file, const std::string& temporary_path) {
  // Still marked for deletion, an open file goes as its handle closes; a closed one, or one the
  // file system would not mark, by name.
  file.Reset(INVALID_HANDLE_VALUE);
  if (!temporary_path.empty()) DeleteByName(temporary_path);
}

bool PrepareRename(const std::string& path, RenameRequest& request) {
  request = RenameRequest{};
  if (!WidePath(path, request.info.FileName)) return false;
  request.info.ReplaceIfExists = FALSE;
  request.info.RootDirectory = nullptr;
  request.info.FileNameLength =
      static_cast<DWORD>(std::wcslen(request.info.FileName) * sizeof(wchar_t));
  request.size = static_cast<DWORD>(sizeof(FILE_RENAME_INFO) + request.info.FileNameLength);
  return true;
}

struct OutputFile::State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() { DiscardTemporary(file, temporary_path); }

  std::string path;            // the name the file gets
  std::string temporary_path;  // its name until then; empty once it has its own
  UniqueHandle file;
  bool delete_on_close = false;  // the file goes by itself should the process die
};

OutputFile::OutputFile(std::unique_ptr<State> state) : state_(std::move(state)) {}
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;
OutputFile::~OutputFile() = default;

std::optional<OutputFile> OutputFile::CreateNew(const std::string& path,
                                                TemporaryNames temporary_names) {
  // Every file starts under a temporary name here.
  if (temporary_names == TemporaryNames::kRefused) return std::nullopt;
  // All memory is taken before the file is made, so running out of it never strands the file.
  auto state = std::make_unique<State>();
  state->path = path;
  // With CREATE_NEW a temporary name never collides. An ordinary file: the attributes stay with
  // it when it is renamed, and the copy is one to keep.
  UniqueHandle& file = state->file;
  const bool made = CreateUnderTemporaryName(
      FolderPrefixOf(path), static_cast<unsigned long>(::GetCurrentProcessId()),
      state->temporary_path, [&file](const std::string& temporary) {
        file.Reset(::CreateFileW(WideFromUtf8(temporary).c_str(), GENERIC_WRITE | DELETE, 0,
                                 nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file.valid()) return TemporaryCreation::kCreated;
        return ::GetLastError() == ERROR_FILE_EXISTS ? TemporaryCreation::kNameTaken
                                                     : TemporaryCreation::kFailed;
      });
  if (!made) return std::nullopt;
  // Best effort: where the file system refuses it, a dying process leaves the temporary file.
  state->delete_on_close = DeleteOnClose(state->file.get(), true);
  return OutputFile(std::move(state));
}

bool OutputFile::Write(const void* data, std::size_t count) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (count > 0) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(state_->file.get(), bytes, chunk, &written, nullptr) || written == 0) {
      return false;
    }
    bytes += written;
    count -= written;
  }
  return true;
}

bool OutputFile::LeftBehindByAKill() const { return !state_->delete_on_close; }

void OutputFile::SyncAll(OutputFile* const* files, std::size_t count) noexcept {
  // One file at a time: Windows syncs no group of files.
  for (std::size_t i = 0; i < count; ++i) {
    files[i]->durability_ =
        FlushToDisk(files[i]->state_->file.get()) ? Durability::kSynced : Durability::kFailed;
  }
}

SyncStep OutputFile::SyncStepFor(OutputFile* const* /*files*/, std::size_t /*count*/) noexcept {
  return SyncStep{&SyncAll, true};
}

CommitResult OutputFile::Commit() {
  const CommitResult result = Name();
  // The file is done with either way; what was not named goes with its state.
  state_.reset();
  return result;
}

void OutputFile::CommitAll(OutputFile* const* files, std::size_t count, CommitResult* results,
                           const ShareRunner& /*runner*/) noexcept {
  // NTFS logs a rename as it makes it, and Windows offers no flush of a folder to a program
  // without administrator rights: each copy's own flush, before its name, is what can be done.
  for (std::size_t i = 0; i < count; ++i) results[i] = files[i]->Commit();
}

bool OutputFile::CommitRunsShares(OutputFile* const* /*files*/, std::size_t /*count*/) noexcept {
  return false;
}

CommitResult OutputFile::NameOrDiscard(bool whole) {
  // Whatever happens here, the file is done with: what is left of it goes with `file`.
  const std::unique_ptr<State> file = std::move(state_);
  if (!whole) return CommitResult::kNotWritten;
  // Named through its handle while still marked for deletion, so a process killed at any moment
  // leaves a whole copy or nothing: one that dies before the mark comes off takes the named file
  // with it. The name is given without replacing anything.
  switch (RenameOpenFile(file->file.get(), file->path)) {
    case Renamed::kYes:
      file->temporary_path.clear();
      // Still marked, the copy goes as its handle closes.
      if (!DeleteOnClose(file->file.get(), false)) return CommitResult::kNotWritten;
      if (!file->file.Close()) {
        DeleteByName(file->path);
        return CommitResult::kNotWritten;
      }
      return CommitResult::kOk;
    case Renamed::kNameTaken:
      return CommitResult::kNotNamed;
    case Renamed::kRefused:
      break;
  }
  // A file system that renames no open file: it is closed whole first, then renamed by name; a
  // rename without MOVEFILE_REPLACE_EXISTING fails if anything exists under the name. A kill
  // between the two leaves the temporary file.
  static_cast<void>(DeleteOnClose(file->file.get(), false));
  if (!file->file.Close()) return CommitResult::kNotWritten;
  if (!::MoveFileExW(WideFromUtf8(file->temporary_path).c_str(), WideFromUtf8(file->path).c_str(),
                     0)) {
    return CommitResult::kNotNamed;
  }
  file->temporary_path.clear();
  return CommitResult::kOk;
}

}  // namespace btndim

#include "driver/process_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "image/size_limit.h"
#include "image/tga_image.h"
#include "platform/input_file.h"

namespace btndim {
namespace {

// The outcome of a load that failed; nothing for one that succeeded.
std::optional<Outcome> LoadFailure(LoadResult result) {
  switch (result) {
    case LoadResult::kOk:
      return std::nullopt;
    case LoadResult::kCannotOpen:
      return Outcome{message::kCannotOpen, Outcome::Naming::kInput};
    case LoadResult::kCannotRead:
      return Outcome{message::kCannotRead, Outcome::Naming::kInput};
    case LoadResult::kTruncated:
      return Outcome{message::kTruncated};
    case LoadResult::kUnsupported:
      return Outcome{message::kUnsupported};
  }
  return std::nullopt;
}

// An existing copy is one that opens for reading as a regular file. Anything else under the name
// counts as absent; creating the copy then fails, since creation never replaces anything.
bool CopyExists(const std::string& copy_name) { return InputFile::Open(copy_name).has_value(); }

// ProcessFile() but for running out of memory, which throws std::bad_alloc.
void Process(const std::string& name, TemporaryNames temporary, ProcessedFile& file) {
  // The prefix test heeds case, unlike the search: only an exact "DIS" marks a copy.
  if (name.compare(0, sizeof kCopyPrefix - 1, kCopyPrefix) == 0) {
    file.outcome = {message::kAlreadyDisabled};
    return;
  }

  TgaImage image(name);
  if (auto failure = LoadFailure(image.status())) {
    file.outcome = *failure;
    return;
  }

  // The size test comes before the rest of the file is read, so a header that claims a huge
  // image costs nothing. It is the same for every form.
  std::int32_t width = 0;
  std::int32_t height = 0;
  image.GetSize(width, height);
  if (width > kSizeLimit || height > kSizeLimit) {
    file.outcome = {message::kTooBig};
    return;
  }
  if (auto failure = LoadFailure(image.ReadData())) {
    file.outcome = *failure;
    return;
  }

  image.MakeDisabled();

  // Look before writing, so a run over copies that all exist writes nothing at all. Saving never
  // replaces anything either, so a copy that appears after this look is found when naming ours
  // fails, and looked at again.
  const std::string copy_name = kCopyPrefix + name;
  if (CopyExists(copy_name)) {
    file.outcome = {message::kCopyExists};
    return;
  }
  switch (image.Save(copy_name, file.copy, temporary)) {
    case SaveResult::kOk:
      file.outcome = {message::kSucceeded};
      return;
    case SaveResult::kCannotCreate:
      file.outcome = CopyExists(copy_name)
                         ? Outcome{message::kCopyExists}
                         : Outcome{message::kCannotCreate, Outcome::Naming::kCopy};
      return;
    case SaveResult::kCannotWrite:
      break;
  }
  file.outcome = {message::kCannotWrite, Outcome::Naming::kCopy};
}

}  // namespace

ProcessedFile ProcessFile(const std::string& name, TemporaryNames temporary) noexcept {
  ProcessedFile file;
  try {
    Process(name, temporary, file);
  } catch (...) {
    // Only running out of memory can throw, and only before the copy is written whole; the
    // image and any unnamed copy are gone by now.
    file = ProcessedFile();
  }
  return file;
}

Outcome CommittedOutcome(CommitResult result, const std::string& name) noexcept {
  switch (result) {
    case CommitResult::kOk:
      return {message::kSucceeded};
    case CommitResult::kNotNamed:
      try {
        // Another program may have made the copy since the look before writing.
        if (CopyExists(kCopyPrefix + name)) return {message::kCopyExists};
      } catch (...) {
        // Out of memory for the look: the copy was not created, which is true either way.
      }
      return {message::kCannotCreate, Outcome::Naming::kCopy};
    case CommitResult::kNotWritten:
      break;
  }
  return {message::kCannotWrite, Outcome::Naming::kCopy};
}

}  // namespace btndim

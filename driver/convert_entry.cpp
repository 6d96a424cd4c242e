#include "driver/convert_entry.h"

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
      return Outcome{text::kCannotOpen, Outcome::Naming::kInput};
    case LoadResult::kCannotRead:
      return Outcome{text::kCannotRead, Outcome::Naming::kInput};
    case LoadResult::kTruncated:
      return Outcome{text::kTruncated};
    case LoadResult::kUnsupported:
      return Outcome{text::kUnsupported};
  }
  return std::nullopt;
}

// An existing copy is one that opens for reading as a regular file. Anything else under the name
// counts as absent; creating the copy then fails, since creation never replaces anything.
bool CopyExists(const std::string& copy_name) { return InputFile::Open(copy_name).has_value(); }

// ConvertEntry() but for running out of memory, which throws std::bad_alloc.
void Convert(const std::string& name, ConvertedEntry& entry) {
  // The prefix test heeds case, unlike the search: only an exact "DIS" marks a copy.
  if (name.compare(0, sizeof kCopyPrefix - 1, kCopyPrefix) == 0) {
    entry.outcome = {text::kAlreadyDisabled};
    return;
  }

  TgaImage image(name);
  if (auto failure = LoadFailure(image.status())) {
    entry.outcome = *failure;
    return;
  }

  // The size test comes before the rest of the file is read, so a header that claims a huge
  // image costs nothing. It is the same for every form.
  std::int32_t width = 0;
  std::int32_t height = 0;
  image.GetSize(width, height);
  if (width > kSizeLimit || height > kSizeLimit) {
    entry.outcome = {text::kTooBig};
    return;
  }
  if (auto failure = LoadFailure(image.ReadData())) {
    entry.outcome = *failure;
    return;
  }

  image.MakeDisabled();

  // Look before writing, so a run over copies that all exist writes nothing at all. Saving never
  // replaces anything either, so a copy that appears after this look is found when naming ours
  // fails, and looked at again.
  std::string copy_name = kCopyPrefix + name;
  if (CopyExists(copy_name)) {
    entry.outcome = {text::kCopyExists};
    return;
  }
  switch (image.SaveUnnamed(copy_name, entry.copy)) {
    case SaveResult::kOk:
      entry.outcome = {text::kSucceeded};
      entry.copy_name = std::move(copy_name);
      return;
    case SaveResult::kCannotCreate:
      entry.outcome = CopyExists(copy_name) ? Outcome{text::kCopyExists}
                                            : Outcome{text::kCannotCreate, Outcome::Naming::kCopy};
      return;
    case SaveResult::kCannotWrite:
      break;
  }
  entry.outcome = {text::kCannotWrite, Outcome::Naming::kCopy};
}

}  // namespace

ConvertedEntry ConvertEntry(const std::string& name) noexcept {
  ConvertedEntry entry;
  try {
    Convert(name, entry);
  } catch (...) {
    // Only running out of memory can throw, and only before the copy is written whole; the
    // image and any unnamed copy are gone by now.
    entry = ConvertedEntry();
  }
  return entry;
}

Outcome NameCopy(ConvertedEntry& entry) noexcept {
  std::optional<OutputFile> copy = std::move(entry.copy);
  entry.copy.reset();
  Outcome outcome{text::kCannotWrite, Outcome::Naming::kCopy};
  switch (copy->Commit()) {
    case CommitResult::kOk:
      outcome = {text::kSucceeded};
      break;
    case CommitResult::kNotNamed:
      outcome = {text::kCannotCreate, Outcome::Naming::kCopy};
      try {
        if (CopyExists(entry.copy_name)) outcome = {text::kCopyExists};
      } catch (...) {
        // Out of memory for the look: the copy was not created, which is true either way.
      }
      break;
    case CommitResult::kNotWritten:
      break;
  }
  entry.copy_name.clear();
  return outcome;
}

}  // namespace btndim

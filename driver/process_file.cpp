#include "driver/process_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "driver/entry_line.h"
#include "image/size_limit.h"
#include "image/tga_image.h"
#include "platform/input_file.h"

namespace btndim {
namespace {

constexpr char kPrefix[] = "DIS";
constexpr std::size_t kNameField = 30;

// The outcomes start with a space; the failures that name a file follow the name field directly
// and end with the name, a full stop and the line's end.
constexpr char kAlreadyDisabled[] = " Button is already disabled! Prefix 'DIS' found.\n";
constexpr char kTooBig[] = " File dimensions are too big!\n";
constexpr char kTruncated[] = " File is truncated!\n";
constexpr char kUnsupported[] = " File format is not supported!\n";
constexpr char kCopyExists[] = " Disabled button already exists!\n";
constexpr char kSucceeded[] = " Successfully Disabled!\n";
constexpr char kCannotOpen[] = "Could not open the file: ";
constexpr char kCannotRead[] = "Could not read the file: ";
constexpr char kCannotCreate[] = "Could not create output file: ";
constexpr char kCannotWrite[] = "Could not write output file: ";
constexpr char kNoMemory[] = " Not enough memory to convert this file!\n";

// The rest of an entry's line after its name field: a fixed text, and for the failures that
// name a file, which name follows it. Takes no memory, so once a copy is named nothing can keep
// its line from saying so.
struct Outcome {
  enum class Naming { kNone, kInput, kCopy };
  const char* text;
  Naming naming = Naming::kNone;
};

// The outcome of a load that failed; nothing for one that succeeded.
std::optional<Outcome> LoadFailure(LoadResult result) {
  switch (result) {
    case LoadResult::kOk:
      return std::nullopt;
    case LoadResult::kCannotOpen:
      return Outcome{kCannotOpen, Outcome::Naming::kInput};
    case LoadResult::kCannotRead:
      return Outcome{kCannotRead, Outcome::Naming::kInput};
    case LoadResult::kTruncated:
      return Outcome{kTruncated};
    case LoadResult::kUnsupported:
      return Outcome{kUnsupported};
  }
  return std::nullopt;
}

// An existing copy is one that opens for reading as a regular file. Anything else under the name
// counts as absent; creating the copy then fails, since creation never replaces anything.
bool CopyExists(const std::string& output_name) { return InputFile::Open(output_name).has_value(); }

// Makes the copy of `name` if it may, and says how that went. Throws std::bad_alloc when memory
// runs out before the copy is named.
Outcome Convert(const std::string& name) {
  // The prefix test heeds case, unlike the search: only an exact "DIS" marks a copy.
  if (name.compare(0, sizeof kPrefix - 1, kPrefix) == 0) return {kAlreadyDisabled};

  TgaImage image(name);
  if (auto failure = LoadFailure(image.status())) return *failure;

  // The size test comes before the rest of the file is read, so a header that claims a huge
  // image costs nothing. It is the same for every form.
  std::int32_t width = 0;
  std::int32_t height = 0;
  image.GetSize(width, height);
  if (width > kSizeLimit || height > kSizeLimit) return {kTooBig};
  if (auto failure = LoadFailure(image.ReadData())) return *failure;

  image.MakeDisabled();

  // Look before writing, so a run over copies that all exist writes nothing at all. Saving never
  // replaces anything either, so a copy that appears after this look is found when naming ours
  // fails, and looked at again.
  const std::string output_name = kPrefix + name;
  if (CopyExists(output_name)) return {kCopyExists};
  switch (image.Save(output_name)) {
    case SaveResult::kOk:
      return {kSucceeded};
    case SaveResult::kCannotCreate:
      if (CopyExists(output_name)) return {kCopyExists};
      return {kCannotCreate, Outcome::Naming::kCopy};
    case SaveResult::kCannotWrite:
      break;
  }
  return {kCannotWrite, Outcome::Naming::kCopy};
}

}  // namespace

void ProcessFile(const std::string& name) noexcept {
  EntryLine line;
  // Names reach the console with their control bytes made visible, and the field is measured in
  // the columns the terminal draws, so names in any script line up.
  const std::size_t columns = line.AppendName(name);
  if (columns < kNameField) line.AppendSpaces(kNameField - columns);
  Outcome outcome{kNoMemory};
  try {
    outcome = Convert(name);
  } catch (...) {
    // Only running out of memory can throw, and only before the copy is named; the image and
    // any unnamed copy are gone by now.
  }
  line.Append(outcome.text);
  if (outcome.naming != Outcome::Naming::kNone) {
    if (outcome.naming == Outcome::Naming::kCopy) line.Append(kPrefix);
    line.AppendName(name);
    line.Append(".\n");
  }
  // The whole line in one write: one system call per entry, and never half a line on screen.
  line.Write();
}

}  // namespace btndim

#include "driver/process_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "image/size_limit.h"
#include "image/tga_image.h"
#include "platform/console.h"
#include "platform/input_file.h"
#include "platform/terminal_columns.h"
#include "platform/visible_name.h"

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
// When memory runs out; written without taking any.
constexpr char kNoMemory[] = " Not enough memory to convert this file!\n";

std::string Naming(const char* failure, const std::string& shown_name) {
  return failure + shown_name + ".\n";
}

// The outcome of a load that failed; nothing for one that succeeded.
std::optional<std::string> LoadFailure(LoadResult result, const std::string& shown_name) {
  switch (result) {
    case LoadResult::kOk:
      return std::nullopt;
    case LoadResult::kCannotOpen:
      return Naming(kCannotOpen, shown_name);
    case LoadResult::kCannotRead:
      return Naming(kCannotRead, shown_name);
    case LoadResult::kTruncated:
      return std::string(kTruncated);
    case LoadResult::kUnsupported:
      return std::string(kUnsupported);
  }
  return std::nullopt;
}

// An existing copy is one that opens for reading as a regular file. Anything else under the name
// counts as absent; creating the copy then fails, since creation never replaces anything.
bool CopyExists(const std::string& output_name) { return InputFile::Open(output_name).has_value(); }

// Makes the copy of `name` if it may, and returns the outcome: the rest of the entry's line.
std::string Convert(const std::string& name, const std::string& shown_name) {
  // The prefix test heeds case, unlike the search: only an exact "DIS" marks a copy.
  if (name.compare(0, sizeof kPrefix - 1, kPrefix) == 0) return kAlreadyDisabled;

  TgaImage image(name);
  if (auto failure = LoadFailure(image.status(), shown_name)) return *failure;

  // The size test comes before the rest of the file is read, so a header that claims a huge
  // image costs nothing. It is the same for every form.
  std::int32_t width = 0;
  std::int32_t height = 0;
  image.GetSize(width, height);
  if (width > kSizeLimit || height > kSizeLimit) return kTooBig;
  if (auto failure = LoadFailure(image.ReadData(), shown_name)) return *failure;

  image.MakeDisabled();

  // Look before writing, so a run over copies that all exist writes nothing at all. Saving never
  // replaces anything either, so a copy that appears after this look is found when naming ours
  // fails, and looked at again.
  const std::string output_name = kPrefix + name;
  if (CopyExists(output_name)) return kCopyExists;
  switch (image.Save(output_name)) {
    case SaveResult::kOk:
      return kSucceeded;
    case SaveResult::kCannotCreate:
      if (CopyExists(output_name)) return kCopyExists;
      return Naming(kCannotCreate, VisibleName(output_name));
    case SaveResult::kCannotWrite:
      break;
  }
  return Naming(kCannotWrite, VisibleName(output_name));
}

}  // namespace

void ProcessFile(const std::string& name) noexcept {
  std::string line;
  try {
    // Names reach the console with their control bytes made visible.
    const std::string shown_name = VisibleName(name);
    line = shown_name;
    // The field is measured in the columns the terminal draws, so names in any script line up.
    const std::size_t columns = TerminalColumns(shown_name);
    if (columns < kNameField) line.append(kNameField - columns, ' ');
    const std::size_t field = line.size();
    try {
      line += Convert(name, shown_name);
    } catch (...) {
      line.resize(field);  // back to the name field, which needs no more memory
      throw;
    }
    // The whole line in one write: one system call per entry, and never half a line on screen.
    ConsoleWrite(line);
  } catch (...) {
    // Only running out of memory can throw. The one shield for the entry takes no memory: it
    // writes the name field, if that could be built, and a fixed text.
    ConsoleWrite(line);
    ConsoleWrite(kNoMemory);
  }
}

}  // namespace btndim

#include "driver/process_file.h"

#include <cstdint>

#include "image/tga_image.h"
#include "platform/console.h"
#include "platform/input_file.h"
#include "platform/visible_name.h"

namespace btndim {
namespace {

constexpr char kPrefix[] = "DIS";
constexpr std::int32_t kSizeLimit = 64;

// The outcomes start with a space; the failures that name a file follow the name field directly.
constexpr char kAlreadyDisabled[] = " Button is already disabled! Prefix 'DIS' found.\n";
constexpr char kTooBig[] = " File dimensions are too big!\n";
constexpr char kTruncated[] = " File is truncated!\n";
constexpr char kCopyExists[] = " Disabled button already exists!\n";
constexpr char kSucceeded[] = " Successfully Disabled!\n";
constexpr char kCannotOpen[] = "Could not open the file: %s.\n";
constexpr char kCannotRead[] = "Could not read the file: %s.\n";
constexpr char kCannotCreate[] = "Could not create output file: %s.\n";
constexpr char kCannotWrite[] = "Could not write output file: %s.\n";

// Ends the entry's line for a failed load.
void ReportLoadFailure(LoadResult result, const std::string& shown_name) {
  switch (result) {
    case LoadResult::kCannotOpen:
      ConsolePrint(kCannotOpen, shown_name.c_str());
      return;
    case LoadResult::kCannotRead:
      ConsolePrint(kCannotRead, shown_name.c_str());
      return;
    case LoadResult::kTruncated:
      ConsoleWrite(kTruncated);
      return;
    case LoadResult::kOk:
      return;
  }
}

// An existing copy is one that opens for reading as a regular file. Anything else under the name
// counts as absent; creating the copy then fails, since creation never replaces anything.
bool CopyExists(const std::string& output_name) { return InputFile::Open(output_name).has_value(); }

}  // namespace

void ProcessFile(const std::string& name) {
  // Names reach the console only as format arguments, with their control bytes made visible.
  const std::string shown_name = VisibleName(name);
  ConsolePrint("%-30s", shown_name.c_str());

  // The prefix test heeds case, unlike the search: only an exact "DIS" marks a copy.
  if (name.compare(0, sizeof kPrefix - 1, kPrefix) == 0) {
    ConsoleWrite(kAlreadyDisabled);
    return;
  }

  TgaImage image(name);
  if (image.status() != LoadResult::kOk) {
    ReportLoadFailure(image.status(), shown_name);
    return;
  }

  // The size test comes before the pixels are read, so a header that claims a huge image costs
  // nothing.
  std::int32_t width = 0;
  std::int32_t height = 0;
  image.GetSize(width, height);
  if (width > kSizeLimit || height > kSizeLimit) {
    ConsoleWrite(kTooBig);
    return;
  }
  if (const LoadResult result = image.ReadData(); result != LoadResult::kOk) {
    ReportLoadFailure(result, shown_name);
    return;
  }

  image.MakeDisabled();

  const std::string output_name = kPrefix + name;
  if (CopyExists(output_name)) {
    ConsoleWrite(kCopyExists);
    return;
  }

  const std::string shown_output = VisibleName(output_name);
  switch (image.Save(output_name)) {
    case SaveResult::kOk:
      ConsoleWrite(kSucceeded);
      return;
    case SaveResult::kCannotCreate:
      ConsolePrint(kCannotCreate, shown_output.c_str());
      return;
    case SaveResult::kCannotWrite:
      ConsolePrint(kCannotWrite, shown_output.c_str());
      return;
  }
}

}  // namespace btndim

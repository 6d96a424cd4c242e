#include "tests/support/texts.h"

#include "driver/banner_config.h"

namespace btndim::testing {

const std::string kBanner =
    std::string(
        "This executive was coded by BREMIX and is used to disable Warcraft3 32 bit\n"
        "tga buttons. This reads all *.tga files in current directory and if file\n"
        "dimension is less or equal to 64x64 then it creates a disabled copy\n"
        "of button and saves with filename DIS+FileName. Note that it won't\n"
        "act on files which name has 'DIS' prefix also it won't overwrite files,\n"
        "so if you already have file with name DIS+FileName it won't do nothing.\n"
        "\tThis file was loaded from ") +
    kBannerHost + "\n\tFeedback to " + kBannerFeedback + "\n";
const std::string kNoFiles = "No *.tga files in current directory!\n";
const std::string kHeading = "\nListing of .tga files\n\n";

const std::string kAlreadyDisabled = " Button is already disabled! Prefix 'DIS' found.";
const std::string kTooBig = " File dimensions are too big!";
const std::string kTruncated = " File is truncated!";
const std::string kUnsupported = " File format is not supported!";
const std::string kCopyExists = " Disabled button already exists!";
const std::string kSucceeded = " Successfully Disabled!";
const std::string kNoMemoryForFile = " Not enough memory to convert this file!";
const std::string kNoMemoryToGoOn = "Not enough memory to go on!";

std::string CannotOpen(const std::string& name) { return "Could not open the file: " + name + "."; }

std::string CannotCreate(const std::string& name) {
  return "Could not create output file: " + name + ".";
}

std::string CannotWrite(const std::string& name) {
  return "Could not write output file: " + name + ".";
}

std::string Line(std::string shown_name, const std::string& outcome) {
  // Columns as the terminal draws them, counted plainly for the names the tests use: one per
  // character (a byte that is not a UTF-8 continuation byte), one more for the CJK characters
  // from U+3000 to U+9FFF (lead bytes E3 to E9).
  std::size_t columns = 0;
  for (const char c : shown_name) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++columns;
    if (byte >= 0xE3 && byte <= 0xE9) ++columns;
  }
  if (columns < 30) shown_name.append(30 - columns, ' ');
  return shown_name + outcome;
}

}  // namespace btndim::testing

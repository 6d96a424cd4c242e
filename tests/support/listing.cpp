/*
 * Cuts a printed listing into lines and compares them with a test's expectation whatever their
 * order, after striking out lines for copies the run came upon itself. A separate helper gives a
 * folder's icon names in unsorted directory order.
 */
#include "tests/support/listing.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace btndim::testing {

std::vector<std::string> ListingLines(const std::string& output) {
  const std::string opening = kBanner + kHeading;
  EXPECT_EQ(output.substr(0, opening.size()), opening);
  std::vector<std::string> lines;
  std::size_t start = std::min(opening.size(), output.size());
  for (std::size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(output.substr(start, end - start));
  }
  // start now stands just past the last newline, so text left over is a line without its end.
  EXPECT_EQ(start, output.size()) << "unfinished last line";
  return lines;
}

void ExpectListing(const std::string& output, std::vector<std::string> expected,
                   const std::vector<std::string>& made) {
  std::vector<std::string> lines = ListingLines(output);
  for (const std::string& copy : made) {
    const auto found = std::find(lines.begin(), lines.end(), Line(copy, kAlreadyDisabled));
    // One match goes per name in made, so a second line for the same copy stays and fails the
    // comparison.
    if (found != lines.end()) lines.erase(found);
  }
  std::sort(lines.begin(), lines.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lines, expected);
}

std::vector<std::string> IconsInListingOrder(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tga") == 0) names.push_back(name);
  }
  return names;
}

}  // namespace btndim::testing

#ifndef BTNDIM_TESTS_SUPPORT_LISTING_H_
#define BTNDIM_TESTS_SUPPORT_LISTING_H_

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/texts.h"

namespace btndim::testing {

// The listing lines that follow the banner and the heading, in the order written.
std::vector<std::string> ListingLines(const std::string& output);

// Checks the listing against `expected`, in any order, since entries come in the file system's
// order. A copy made during the run may be found by the same search; `made` names those copies,
// and each may show up once with the prefix line.
void ExpectListing(const std::string& output, std::vector<std::string> expected,
                   const std::vector<std::string>& made = {});

// The "*.tga" entries of `dir` in the order the system lists them, which is the order btndim's
// search yields them in: a listing of the folder is in the same order every time, and a new entry
// changes the place of none of the others.
std::vector<std::string> IconsInListingOrder(const std::filesystem::path& dir);

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_LISTING_H_

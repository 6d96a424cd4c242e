#ifndef BTNDIM_TESTS_SUPPORT_TEXTS_H_
#define BTNDIM_TESTS_SUPPORT_TEXTS_H_

#include <string>

namespace btndim::testing {

// btndim's own texts, kept here independently of the program so a typo there can't pass.
extern const std::string kBanner;
extern const std::string kNoFiles;
extern const std::string kHeading;

extern const std::string kAlreadyDisabled;
extern const std::string kTooBig;
extern const std::string kTruncated;
extern const std::string kUnsupported;
extern const std::string kCopyExists;
extern const std::string kSucceeded;
extern const std::string kNoMemoryForFile;
// A line of its own, which ends a listing that cannot go on.
extern const std::string kNoMemoryToGoOn;

std::string CannotOpen(const std::string& name);
std::string CannotCreate(const std::string& name);
std::string CannotWrite(const std::string& name);

// One listing line without its "\n": the name in a field of 30 terminal columns, then the
// outcome.
std::string Line(std::string shown_name, const std::string& outcome);

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_TEXTS_H_

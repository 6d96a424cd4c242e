/*
 * Matches each output line against a table keyed by the full line text, so one input may have
 * several allowed outcomes, each with its own copy.
 */
#include "tests/support/outcomes.h"

#include <gtest/gtest.h>

#include "tests/support/file_bytes.h"
#include "tests/support/texts.h"

namespace btndim::testing {

void Outcomes::Allow(const std::string& name, const std::string& outcome, const Bytes& copy) {
  allowed_[Line(name, outcome)] = {name, copy};
}

Outcomes::Seen Outcomes::Check(const std::vector<std::string>& lines,
                               const std::filesystem::path& dir) const {
  Seen seen;
  for (const std::string& line : lines) {
    const auto found = allowed_.find(line);
    if (found == allowed_.end()) {
      // Reached only for lines not in the table, so an allowed line about a DIS name is still
      // checked in full.
      if (line.rfind("DIS", 0) == 0 && line.find(kAlreadyDisabled) != std::string::npos) {
        continue;  // a copy made in this run, found by the same search
      }
      ADD_FAILURE() << "unexpected line: " << line;
      continue;
    }
    const auto& [name, copy] = found->second;
    // insert() reports false for a name already seen, which catches two different allowed lines
    // for one input.
    EXPECT_TRUE(seen.inputs.insert(name).second) << "two lines for " << name;
    if (!copy.empty()) {
      seen.copies.insert("DIS" + name);
      // An unreadable or missing copy gives an empty optional, which compares unequal and fails
      // here.
      EXPECT_EQ(ReadBytes(dir / ("DIS" + name)), copy) << "copy of " << name;
    }
  }
  return seen;
}

std::set<std::string> CopiesIn(const std::filesystem::path& dir) {
  std::set<std::string> copies;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("DIS", 0) == 0) copies.insert(name);
  }
  return copies;
}

}  // namespace btndim::testing

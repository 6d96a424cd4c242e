#ifndef BTNDIM_TESTS_SUPPORT_OUTCOMES_H_
#define BTNDIM_TESTS_SUPPORT_OUTCOMES_H_

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/icons.h"

namespace btndim::testing {

// The lines a run may write for each input, and the copy each of them leaves (empty: none).
class Outcomes {
 public:
  void Allow(const std::string& name, const std::string& outcome, const Bytes& copy = {});

  struct Seen {
    std::set<std::string> inputs;  // the inputs that got a line
    std::set<std::string> copies;  // the copies those lines announce
  };

  // Checks that every line is an allowed one, that no input has two, and that each copy a line
  // announces is there, byte for byte.
  Seen Check(const std::vector<std::string>& lines, const std::filesystem::path& dir) const;

 private:
  std::map<std::string, std::pair<std::string, Bytes>> allowed_;
};

// The names of the copies in `dir`.
std::set<std::string> CopiesIn(const std::filesystem::path& dir);

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_OUTCOMES_H_

#ifndef BTNDIM_TESTS_SUPPORT_RUN_CHECKS_H_
#define BTNDIM_TESTS_SUPPORT_RUN_CHECKS_H_

#include <gtest/gtest.h>
#include <termios.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/btndim_process.h"
#include "tests/support/icons.h"

namespace btndim::testing {

using Files = std::vector<std::pair<std::string, Bytes>>;

::testing::AssertionResult ExitedWithZero(const std::optional<int>& status);

struct RunResult {
  std::optional<int> status;
  std::string output;
  termios settings{};
};

// Runs btndim in `dir`, presses `keys` once it waits for a key, and collects the result.
RunResult RunAndPress(const std::filesystem::path& dir, const LaunchOptions& options = {},
                      const std::string& keys = "x");

// The files of `after` that are not in `before`; fails the test if any file of `before`
// changed or went.
Files NewFiles(const Files& before, const Files& after);

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_RUN_CHECKS_H_

/*
 * Runs btndim in a terminal session and judges what came of it: RunAndPress() gathers the results,
 * ExitedWithZero() turns the wait status into an assertion, and NewFiles() compares two listings
 * of a folder.
 */
#include "tests/support/run_checks.h"

#include <sys/wait.h>

#include <algorithm>

namespace btndim::testing {

::testing::AssertionResult ExitedWithZero(const std::optional<int>& status) {
  if (!status) return ::testing::AssertionFailure() << "btndim did not end in time";
  // The exit code means something only after a normal exit, so a process ended by a signal is
  // reported with its raw wait status.
  if (!WIFEXITED(*status)) return ::testing::AssertionFailure() << "wait status " << *status;
  if (WEXITSTATUS(*status) != 0) {
    return ::testing::AssertionFailure() << "exit status " << WEXITSTATUS(*status);
  }
  return ::testing::AssertionSuccess();
}

RunResult RunAndPress(const std::filesystem::path& dir, const LaunchOptions& options,
                      const std::string& keys) {
  TerminalSession session(dir, options);
  RunResult run;
  // If the wait for a key fails, nothing is typed and the status stays empty, which
  // ExitedWithZero() reports as not ending in time.
  if (session.WaitUntilKeyWait()) {
    session.Type(keys);
    run.status = session.WaitForExit();
  }
  run.output = session.output();
  run.settings = session.Settings();
  return run;
}

Files NewFiles(const Files& before, const Files& after) {
  Files added;
  for (const auto& file : after) {
    const auto old = std::find_if(before.begin(), before.end(),
                                  [&](const auto& f) { return f.first == file.first; });
    if (old == before.end()) {
      added.push_back(file);
    } else {
      EXPECT_EQ(old->second, file.second) << "input changed: " << file.first;
    }
  }
  for (const auto& file : before) {
    EXPECT_TRUE(std::any_of(after.begin(), after.end(),
                            [&](const auto& f) { return f.first == file.first; }))
        << "input removed: " << file.first;
  }
  return added;
}

}  // namespace btndim::testing

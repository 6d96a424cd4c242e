#ifndef BTNDIM_TESTS_SUPPORT_COMMAND_H_
#define BTNDIM_TESTS_SUPPORT_COMMAND_H_

#include <string>
#include <vector>

namespace btndim::testing {

// Runs `command` (found on PATH) with no input; its exit status, or -1 if it could not start or
// did not exit. What it prints (output and errors) goes to `printed` when given, else nowhere.
int RunCommand(const std::vector<std::string>& command, std::string* printed = nullptr);

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_COMMAND_H_

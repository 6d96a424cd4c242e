#ifndef BTNDIM_TESTS_FUZZ_CAPTURED_CONSOLE_H_
#define BTNDIM_TESTS_FUZZ_CAPTURED_CONSOLE_H_

#include <string>

namespace btndim::fuzzing {

// Everything written to the console since the last clear(). The fuzz target links this console in
// place of the terminal, so it can read each line and thousands of runs a second stay off the
// screen.
std::string& CapturedConsoleText();

}  // namespace btndim::fuzzing

#endif  // BTNDIM_TESTS_FUZZ_CAPTURED_CONSOLE_H_

#include "tests/fuzz/captured_console.h"

#include "platform/console.h"

namespace btndim {

namespace fuzzing {

std::string& CapturedConsoleText() {
  static std::string text;
  return text;
}

}  // namespace fuzzing

// Defined here, this is the one the linker takes; the platform library's terminal console, alone
// in its object file, is then never linked in.
void ConsolePrint(std::string_view text) { fuzzing::CapturedConsoleText().append(text); }

}  // namespace btndim

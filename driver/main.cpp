#include <cstdlib>
#include <exception>

#include "driver/run_batch.h"
#include "platform/console.h"
#include "platform/key_wait.h"

namespace {

// Where memory runs out so far that not even the exception saying so can be made, the runtime
// ends the program. It ends as every run does instead: a line, the key wait, status 0. Nothing
// here takes memory, and a copy being written never shows under its name.
[[noreturn]] void EndWithoutMemory() noexcept {
  btndim::ConsoleWrite("Not enough memory to go on!\n");
  btndim::WaitForKey();
  std::_Exit(0);
}

}  // namespace

// Arguments are ignored: the program has none.
int main() {
  std::set_terminate(EndWithoutMemory);
  try {
    return btndim::RunBatch();
  } catch (...) {
    // Nothing may escape: the exit status is always 0.
    return 0;
  }
}

#include "platform/terminal_posix.h"

#include <fcntl.h>

#include "platform/unique_fd_posix.h"

namespace btndim {

int TerminalFd() {
  // /dev/tty is the controlling terminal whatever standard input and output were redirected to.
  // O_NOCTTY: never acquire a terminal we were not given. O_NONBLOCK, on this open of our own
  // alone: a write or read never blocks, and every wait on the terminal is one that a stop
  // request ends (WaitUntilReady).
  static const UniqueFd terminal(::open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  return terminal.get();
}

}  // namespace btndim

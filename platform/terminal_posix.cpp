#include "platform/terminal_posix.h"

#include <fcntl.h>

#include "platform/unique_fd_posix.h"

namespace btndim {

int TerminalFd() {
  // /dev/tty is the controlling terminal whatever standard input and output were redirected to.
  // O_NOCTTY: never acquire a terminal we were not given.
  static const UniqueFd terminal(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
  return terminal.get();
}

}  // namespace btndim

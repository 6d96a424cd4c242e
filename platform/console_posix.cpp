#include "platform/console.h"

#include "platform/fd_io_posix.h"
#include "platform/terminal_posix.h"

namespace btndim {

void ConsoleWrite(std::string_view text) {
  const int fd = TerminalFd();
  if (fd < 0) return;
  // A terminal that has gone away (EIO after a hang-up) just loses the text, and so does one that
  // nobody reads when a stop request comes: the request is not held up by it.
  static_cast<void>(WriteAll(fd, text.data(), text.size(), /*stop_aware=*/true));
}

}  // namespace btndim

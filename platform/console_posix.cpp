#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"
#include "platform/stop_request_posix.h"
#include "platform/terminal_posix.h"

namespace btndim {

void ConsolePrint(std::string_view text) {
  const int fd = TerminalFd();
  if (fd < 0) return;
  const char* rest = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, rest, left);
    if (written > 0) {
      rest += written;
      left -= static_cast<std::size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    // A full terminal (nobody reads it, or Ctrl-S): wait for room. A stop request ends the
    // wait, and the rest of the text is lost rather than hold the request up.
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
        WaitUntilReady(fd, POLLOUT, -1) == WaitResult::kReady) {
      continue;
    }
    // A terminal that has gone away (EIO after a hang-up) just loses the text.
    return;
  }
}

}  // namespace btndim

#include "platform/key_wait.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/stop_request_posix.h"
#include "platform/terminal_posix.h"

namespace btndim {
namespace {

// The bytes of one key press (an escape sequence, a UTF-8 character) arrive together; input that
// follows a pause this long is a new press, and is left alone.
constexpr int kKeyTailMs = 50;
constexpr int kMaxKeyTailReads = 16;

// Puts the terminal into the mode of one silent key read for its lifetime: no line buffering, no
// echo, no signal or flow-control keys. A stop request ends the wait rather than the program
// (WaitUntilReady), so the destructor restores the settings on every way out.
class RawKeyMode {
 public:
  explicit RawKeyMode(int fd) : fd_(fd) {
    if (::tcgetattr(fd, &saved_) != 0) return;
    termios settings = saved_;
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON);  // Ctrl-S and Ctrl-Q are keys too
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(fd, TCSANOW, &settings) == 0;
  }

  RawKeyMode(const RawKeyMode&) = delete;
  RawKeyMode& operator=(const RawKeyMode&) = delete;

  ~RawKeyMode() {
    if (active_) ::tcsetattr(fd_, TCSANOW, &saved_);
  }

  [[nodiscard]] bool active() const { return active_; }

 private:
  int fd_;
  termios saved_{};
  bool active_ = false;
};

// Reads what the terminal holds once it is readable within `timeout_ms` (-1: no limit). The
// count read; 0 on a timeout or a stop request; -1 when the terminal is gone.
ssize_t ReadWhenReady(int fd, unsigned char* bytes, std::size_t size, int timeout_ms) {
  for (;;) {
    const WaitResult waited = WaitUntilReady(fd, POLLIN, timeout_ms);
    if (waited == WaitResult::kTimedOut || waited == WaitResult::kStopRequested) return 0;
    if (waited == WaitResult::kFailed) return -1;
    const ssize_t got = ::read(fd, bytes, size);
    if (got > 0) return got;
    // Readable, yet nothing to take (someone else read it first): wait again.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    return -1;  // end of file or error: the terminal is gone
  }
}

}  // namespace

KeyWait WaitForKey() {
  const int fd = TerminalFd();
  if (fd < 0) return KeyWait::kNoConsole;
  const RawKeyMode raw(fd);
  if (!raw.active()) return KeyWait::kNoConsole;

  unsigned char bytes[64];
  const ssize_t got = ReadWhenReady(fd, bytes, sizeof bytes, -1);
  // In this mode a read gives end of file only once the terminal has hung up; whether the
  // kernel's SIGHUP came before that, comes later or never (btndim need not lead the session),
  // the caller learns it was a hang-up.
  if (got < 0) return KeyWait::kConsoleGone;
  if (got == 0) return KeyWait::kStopRequested;
  // Swallow the rest of a multi-byte key so the shell doesn't get it as typed text.
  for (int reads = 0; reads < kMaxKeyTailReads; ++reads) {
    if (ReadWhenReady(fd, bytes, sizeof bytes, kKeyTailMs) <= 0) break;
  }
  return KeyWait::kKeyPressed;
}

}  // namespace btndim

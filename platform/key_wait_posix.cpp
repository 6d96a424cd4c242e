#include "platform/key_wait.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "platform/stop_signals_posix.h"
#include "platform/terminal_posix.h"

namespace btndim {
namespace {

// The bytes of one key press (an escape sequence, a UTF-8 character) arrive together; input that
// follows a pause this long is a new press, and is left alone.
constexpr int kKeyTailMs = 50;
constexpr int kMaxKeyTailReads = 16;

// Shared with the signal handler, which may only touch these.
int g_terminal_fd = -1;
termios g_saved_settings{};
volatile std::sig_atomic_t g_restore_pending = 0;

extern "C" void RestoreTerminalAndReraise(int signal_number) {
  if (g_restore_pending) ::tcsetattr(g_terminal_fd, TCSANOW, &g_saved_settings);
  // Die of the signal as if it had never been caught. It is blocked while this handler runs, so
  // it takes effect on return.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Puts the terminal into the mode of one silent key read for its lifetime: no line buffering, no
// echo, no signal or flow-control keys. Restores the saved settings on every way out: destruction,
// or a terminating signal.
class RawKeyMode {
 public:
  explicit RawKeyMode(int fd) {
    termios settings{};
    if (::tcgetattr(fd, &settings) != 0) return;
    g_terminal_fd = fd;
    g_saved_settings = settings;
    g_restore_pending = 1;
    for (std::size_t i = 0; i < kSignalCount; ++i) InstallHandler(i);

    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON);  // Ctrl-S and Ctrl-Q are keys too
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    active_ = ::tcsetattr(fd, TCSANOW, &settings) == 0;
  }

  RawKeyMode(const RawKeyMode&) = delete;
  RawKeyMode& operator=(const RawKeyMode&) = delete;

  ~RawKeyMode() {
    if (!g_restore_pending) return;
    ::tcsetattr(g_terminal_fd, TCSANOW, &g_saved_settings);
    g_restore_pending = 0;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
      if (installed_[i]) ::sigaction(kStopSignals[i], &previous_[i], nullptr);
    }
  }

  [[nodiscard]] bool active() const { return active_; }

 private:
  // The signals that can still end the program while the terminal is raw. With ISIG off the
  // keyboard sends none of them; they come from kill(), a closing window or a hang-up.
  static constexpr std::size_t kSignalCount = std::size(kStopSignals);

  void InstallHandler(std::size_t i) {
    const int signal_number = kStopSignals[i];
    // A signal that was ignored when we started (nohup) stays ignored.
    if (::sigaction(signal_number, nullptr, &previous_[i]) != 0 ||
        previous_[i].sa_handler == SIG_IGN) {
      return;
    }
    struct sigaction action {};
    action.sa_handler = RestoreTerminalAndReraise;
    sigemptyset(&action.sa_mask);
    installed_[i] = ::sigaction(signal_number, &action, nullptr) == 0;
  }

  bool active_ = false;
  bool installed_[kSignalCount] = {};
  struct sigaction previous_[kSignalCount] = {};
};

// Waits up to `timeout_ms` for input. False on a timeout, a hang-up or an error.
bool WaitReadable(int fd, int timeout_ms) {
  pollfd request{fd, POLLIN, 0};
  int ready = 0;
  do {
    ready = ::poll(&request, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (request.revents & POLLIN) != 0;
}

}  // namespace

void WaitForKey() {
  const int fd = TerminalFd();
  if (fd < 0) return;
  const RawKeyMode raw(fd);
  if (!raw.active()) return;
  // A stop that came before our handlers were in place was only noted; the caller honours it.
  // One that comes from here on restores the terminal and ends the program.
  if (PendingStopSignal() != 0) return;

  unsigned char bytes[64];
  ssize_t got = 0;
  do {
    got = ::read(fd, bytes, sizeof bytes);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return;  // end of file or error: the terminal is gone

  // Swallow the rest of a multi-byte key so the shell doesn't get it as typed text.
  for (int reads = 0; reads < kMaxKeyTailReads && WaitReadable(fd, kKeyTailMs); ++reads) {
    if (::read(fd, bytes, sizeof bytes) <= 0) break;
  }
}

}  // namespace btndim

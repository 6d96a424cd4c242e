#include "platform/stop_request.h"

#include <poll.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <iterator>

#include "platform/stop_request_posix.h"

namespace btndim {
namespace {

// The signals that ask the program to end from outside: the terminal hung up, an interrupt, a
// quit, a kill.
constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr std::size_t kStopSignalCount = std::size(kStopSignals);

// Set by the handler, which runs only inside WaitUntilReady(), where the signals are unblocked.
volatile std::sig_atomic_t g_caught_signal = 0;

extern "C" void RememberStopSignal(int signal_number) { g_caught_signal = signal_number; }

// What a StopRequest changed, put back at its destruction.
struct SavedState {
  bool active = false;
  bool stop_installed[kStopSignalCount] = {};
  struct sigaction stop_previous[kStopSignalCount] = {};
  bool file_size_installed = false;
  struct sigaction file_size_previous = {};
  sigset_t previous_mask = {};
  // The mask while the program waits: the one it started with, less the stop signals it takes.
  sigset_t wait_mask = {};
};
SavedState g_saved;

sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kStopSignals) sigaddset(&set, signal_number);
  return set;
}

// The stop signals this StopRequest caught: Linux keeps even an ignored signal pending while it
// is blocked, and one that was ignored (nohup) must never end the program.
sigset_t CaughtSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (std::size_t i = 0; i < kStopSignalCount; ++i) {
    if (g_saved.stop_installed[i]) sigaddset(&set, kStopSignals[i]);
  }
  return set;
}

// The stop signal that came while a StopRequest lives (caught in a wait, or still pending), or 0.
int PendingStopSignal() {
  if (g_caught_signal != 0) return g_caught_signal;
  if (!g_saved.active) return 0;
  // Blocked, a request waits in the pending set until the next wait; between two files it is
  // looked for here.
  sigset_t pending;
  if (::sigpending(&pending) != 0) return 0;
  for (std::size_t i = 0; i < kStopSignalCount; ++i) {
    if (g_saved.stop_installed[i] && sigismember(&pending, kStopSignals[i]) == 1) {
      return kStopSignals[i];
    }
  }
  return 0;
}

}  // namespace

WaitResult WaitUntilReady(int fd, short events, int timeout_ms) {
  pollfd request{fd, events, 0};
  timespec timeout{};
  timeout.tv_sec = timeout_ms / 1000;
  timeout.tv_nsec = static_cast<long>(timeout_ms % 1000) * 1'000'000L;
  // A request caught in an earlier wait is not delivered again: the lines still written after it
  // must not wait for a reader either.
  if (g_caught_signal != 0) return WaitResult::kStopRequested;
  for (;;) {
    // One call both unblocks the stop signals and waits, so none can slip in between the two.
    const int ready = ::ppoll(&request, 1, timeout_ms < 0 ? nullptr : &timeout,
                              g_saved.active ? &g_saved.wait_mask : nullptr);
    if (ready > 0) return WaitResult::kReady;
    if (ready == 0) return WaitResult::kTimedOut;
    if (errno != EINTR) return WaitResult::kFailed;
    if (PendingStopSignal() != 0) return WaitResult::kStopRequested;
  }
}

StopRequest::StopRequest() {
  g_caught_signal = 0;
  const sigset_t stop_set = StopSignalSet();
  // A signal that the parent started us with blocked stays blocked, in the waits too, as one that
  // it ignored (nohup) stays ignored: neither is ours to take.
  sigset_t started_blocked;
  sigemptyset(&started_blocked);
  static_cast<void>(::sigprocmask(SIG_BLOCK, nullptr, &started_blocked));
  for (std::size_t i = 0; i < kStopSignalCount; ++i) {
    struct sigaction& previous = g_saved.stop_previous[i];
    if (sigismember(&started_blocked, kStopSignals[i]) == 1 ||
        ::sigaction(kStopSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = RememberStopSignal;
    action.sa_mask = stop_set;
    g_saved.stop_installed[i] = ::sigaction(kStopSignals[i], &action, nullptr) == 0;
  }
  // From here on a stop request can arrive only in WaitUntilReady(): no file call is ever
  // interrupted by one, and none is half done when the program ends by it.
  const sigset_t caught = CaughtSignalSet();
  if (::sigprocmask(SIG_BLOCK, &caught, &g_saved.previous_mask) == 0) {
    g_saved.wait_mask = g_saved.previous_mask;
    for (std::size_t i = 0; i < kStopSignalCount; ++i) {
      if (g_saved.stop_installed[i]) sigdelset(&g_saved.wait_mask, kStopSignals[i]);
    }
    g_saved.active = true;
  }
  // Past a file-size limit, SIGXFSZ would end the program in the middle of a copy; ignored, the
  // write fails with EFBIG and the partial copy is removed like any other failed one.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  g_saved.file_size_installed = ::sigaction(SIGXFSZ, &ignore, &g_saved.file_size_previous) == 0;
}

StopRequest::~StopRequest() {
  // The old dispositions first: a request still pending then takes effect as it would have.
  for (std::size_t i = 0; i < kStopSignalCount; ++i) {
    if (g_saved.stop_installed[i]) ::sigaction(kStopSignals[i], &g_saved.stop_previous[i], nullptr);
  }
  if (g_saved.file_size_installed) ::sigaction(SIGXFSZ, &g_saved.file_size_previous, nullptr);
  if (g_saved.active) ::sigprocmask(SIG_SETMASK, &g_saved.previous_mask, nullptr);
  g_saved = SavedState{};
  g_caught_signal = 0;
}

bool StopRequest::pending() const { return PendingStopSignal() != 0; }

namespace {

// Dies of `signal_number` itself, so whoever started us sees what ended us. Still blocked, the
// signal stays pending until the unblock, which delivers it.
void EndBy(int signal_number) {
  static_cast<void>(std::signal(signal_number, SIG_DFL));
  static_cast<void>(std::raise(signal_number));
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
}

}  // namespace

void StopRequest::HonourIfPending() const {
  const int signal_number = PendingStopSignal();
  if (signal_number != 0) EndBy(signal_number);
}

void StopRequest::HonourHangUp() const {
  for (std::size_t i = 0; i < kStopSignalCount; ++i) {
    if (kStopSignals[i] == SIGHUP && g_saved.stop_installed[i]) EndBy(SIGHUP);
  }
}

}  // namespace btndim

#include "platform/stop_request.h"

#include <csignal>
#include <iterator>

#include "platform/stop_signals_posix.h"

namespace btndim {
namespace {

constexpr std::size_t kStopSignalCount = std::size(kStopSignals);

volatile std::sig_atomic_t g_pending_signal = 0;

extern "C" void RememberStopSignal(int signal_number) { g_pending_signal = signal_number; }

// The dispositions found at construction, put back at destruction.
struct SavedActions {
  bool stop_installed[kStopSignalCount] = {};
  struct sigaction stop_previous[kStopSignalCount] = {};
  bool file_size_installed = false;
  struct sigaction file_size_previous = {};
};
SavedActions g_saved;

}  // namespace

int PendingStopSignal() { return g_pending_signal; }

StopRequest::StopRequest() {
  g_pending_signal = 0;
  for (std::size_t i = 0; i < kStopSignalCount; ++i) {
    struct sigaction& previous = g_saved.stop_previous[i];
    // An ignored signal (nohup) stays ignored.
    if (::sigaction(kStopSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = RememberStopSignal;
    // No SA_RESTART: a console write blocked on a terminal that nobody reads (Ctrl-S, a full
    // buffer) returns, and the request is seen at once. Every other call retries EINTR.
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    g_saved.stop_installed[i] = ::sigaction(kStopSignals[i], &action, nullptr) == 0;
  }
  // Past a file-size limit, SIGXFSZ would end the program in the middle of a copy; ignored, the
  // write fails with EFBIG and the partial copy is removed like any other failed one.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  g_saved.file_size_installed = ::sigaction(SIGXFSZ, &ignore, &g_saved.file_size_previous) == 0;
}

StopRequest::~StopRequest() {
  for (std::size_t i = 0; i < kStopSignalCount; ++i) {
    if (g_saved.stop_installed[i]) ::sigaction(kStopSignals[i], &g_saved.stop_previous[i], nullptr);
  }
  if (g_saved.file_size_installed) ::sigaction(SIGXFSZ, &g_saved.file_size_previous, nullptr);
  g_saved = SavedActions{};
}

bool StopRequest::pending() const { return g_pending_signal != 0; }

void StopRequest::HonourIfPending() const {
  const int signal_number = g_pending_signal;
  if (signal_number == 0) return;
  // Die of the signal itself, so whoever started us sees what ended us.
  std::signal(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  std::raise(signal_number);
}

}  // namespace btndim

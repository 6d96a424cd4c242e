#ifndef BTNDIM_PLATFORM_STOP_SIGNALS_POSIX_H_
#define BTNDIM_PLATFORM_STOP_SIGNALS_POSIX_H_

#include <csignal>

namespace btndim {

// The signals that ask the program to end from outside: the terminal hung up, an interrupt, a
// quit, a kill.
inline constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// The stop signal that came while a StopRequest lives (caught in a wait, or still pending), or 0.
[[nodiscard]] int PendingStopSignal();

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_STOP_SIGNALS_POSIX_H_

#ifndef BTNDIM_PLATFORM_STOP_SIGNALS_POSIX_H_
#define BTNDIM_PLATFORM_STOP_SIGNALS_POSIX_H_

#include <csignal>

namespace btndim {

// The signals that ask the program to end from outside: the terminal hung up, an interrupt, a
// quit, a kill. The run and the key wait both catch them.
inline constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// The stop signal that came while a StopRequest lives, or 0. Set from its signal handler, which
// does not restart an interrupted call, so a call blocked on the terminal returns and the caller
// can look here.
[[nodiscard]] int PendingStopSignal();

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_STOP_SIGNALS_POSIX_H_

#ifndef BTNDIM_PLATFORM_STOP_REQUEST_POSIX_H_
#define BTNDIM_PLATFORM_STOP_REQUEST_POSIX_H_

namespace btndim {

enum class WaitResult {
  kReady,  // the descriptor is ready, or hung up or failed: the next call on it tells
  kTimedOut,
  kStopRequested,  // a stop signal came, now or before the wait began
  kFailed,
};

// The program's one wait: until `fd` is ready for `events` (POLLIN, POLLOUT), `timeout_ms` passes
// (-1: no limit), or a stop is requested. While a StopRequest lives, the stop signals are blocked
// everywhere but here, so a request that came while the program worked is taken here at once,
// and every wait of the program (a full terminal, the key) ends with it.
[[nodiscard]] WaitResult WaitUntilReady(int fd, short events, int timeout_ms);

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_STOP_REQUEST_POSIX_H_

#ifndef BTNDIM_PLATFORM_KEY_WAIT_H_
#define BTNDIM_PLATFORM_KEY_WAIT_H_

namespace btndim {

enum class KeyWait {
  kKeyPressed,
  kNoConsole,      // there was none to wait on: returned at once
  kConsoleGone,    // the console went away during the wait (the terminal hung up)
  kStopRequested,  // while a StopRequest lives: the caller honours the request
};

// Waits for one key press on the console, without a prompt and without echo. Every key counts,
// Ctrl-C included. A key that sends several bytes (an arrow or function key) is one press: the
// bytes it leaves are discarded. Returns at once when there is no console, when the console goes
// away during the wait, and, while a StopRequest lives, when a stop is requested. The console's
// settings are as before on return.
[[nodiscard]] KeyWait WaitForKey();

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_KEY_WAIT_H_

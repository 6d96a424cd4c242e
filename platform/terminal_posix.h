#ifndef BTNDIM_PLATFORM_TERMINAL_POSIX_H_
#define BTNDIM_PLATFORM_TERMINAL_POSIX_H_

namespace btndim {

// The descriptor of the process's controlling terminal, opened for reading and writing on first
// use and kept for the rest of the run, non-blocking. -1 when there is no controlling terminal.
[[nodiscard]] int TerminalFd();

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_TERMINAL_POSIX_H_

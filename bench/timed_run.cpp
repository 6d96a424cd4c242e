/*
 * Runs a program as a child process and measures its wall time, CPU time and peak memory.
 * TimedRun() prepares the arguments and any pseudo-terminal, forks, and with a terminal drains the
 * output while watching for the key wait. Finish() then reaps the child, which is the one point
 * where its resource usage is collected.
 */
#include "bench/timed_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace btndim::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The pointers lead into `strings`, which must stay alive and unchanged until the exec; the null
// ends the list for execvp.
std::vector<char*> Argv(std::vector<std::string>& strings) {
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

std::optional<Measurement> Finish(pid_t pid, Clock::time_point start,
                                  std::optional<Clock::time_point> stop) {
  int status = 0;
  rusage usage{};
  while (::wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) return std::nullopt;
  }
  // Without a stop time, the clock is read here, after the wait, so it covers the whole run.
  const Clock::time_point end = stop.value_or(Clock::now());
  // The status printed is the raw wait status: an exit code of 127 shows as 32512.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "bench: child ended with status %d\n", status);
    return std::nullopt;
  }
  const auto seconds_of = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
  };
  return Measurement{std::chrono::duration<double>(end - start).count(),
                     seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime), usage.ru_maxrss};
}

}  // namespace

std::optional<Measurement> TimedRun(const std::vector<std::string>& args,
                                    const std::filesystem::path& dir, Terminal terminal) {
  // Copied before the fork, so the child has writable strings ready and need not allocate.
  std::vector<std::string> strings = args;
  std::vector<char*> argv = Argv(strings);
  const std::string where = dir.string();

  int master = -1;
  std::string slave_name;
  if (terminal == Terminal::kPty) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return std::nullopt;
    slave_name = ::ptsname(master);
  }

  const Clock::time_point start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    const int in = terminal == Terminal::kPty ? ::open(slave_name.c_str(), O_RDWR)
                                              : ::open("/dev/null", O_RDWR);
    if (in < 0) ::_exit(125);
    if (terminal == Terminal::kPty) ::ioctl(in, TIOCSCTTY, 0);
    ::dup2(in, STDIN_FILENO);
    ::dup2(in, STDOUT_FILENO);
    ::dup2(in, STDERR_FILENO);
    if (::chdir(where.c_str()) != 0) ::_exit(126);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) return std::nullopt;
  if (terminal == Terminal::kNone) return Finish(pid, start, std::nullopt);

  // Read and drop the output as a terminal window would, until the key wait begins.
  std::optional<Clock::time_point> stop;
  char buffer[65536];
  for (;;) {
    pollfd request{master, POLLIN, 0};
    // Waiting at most 1 ms lets the terminal mode be checked even while the child is silent. A
    // failed read, as when the child's side has closed, ends the loop.
    if (::poll(&request, 1, 1) > 0 && ::read(master, buffer, sizeof buffer) <= 0) break;
    termios settings{};
    // The master sees the settings the child makes on its side; `!stop` keeps the first time and
    // sends one key only.
    if (!stop && ::tcgetattr(master, &settings) == 0 && (settings.c_lflag & ICANON) == 0) {
      stop = Clock::now();
      // The key that ends the run; if it can't be typed, the run's timeout ends it.
      if (::write(master, "x", 1) != 1) {
      }
    }
    // Ended? Left unreaped, so Finish() still gets its resource usage.
    siginfo_t info{};
    // waitid also returns 0 when nothing has ended, leaving si_pid at 0.
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid) {
      break;
    }
  }
  // Reaped before the master closes, since closing it would hang up on a child still running.
  std::optional<Measurement> measured = Finish(pid, start, stop);
  ::close(master);
  return measured;
}

}  // namespace btndim::bench

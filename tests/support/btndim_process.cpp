#include "tests/support/btndim_process.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <utility>

#include "tests/support/sanitizers.h"
#include "tests/support/unnamed_files.h"

namespace btndim::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Filled in by the build: the btndim under test, and in a cross-build the emulator it runs under.
constexpr char kBtndimPath[] = BTNDIM_EXE;
#ifdef BTNDIM_EMULATOR
constexpr char kEmulator[] = BTNDIM_EMULATOR;
#else
constexpr char kEmulator[] = "";
#endif
#ifdef BTNDIM_RACE_PRELOAD
constexpr char kRacePreload[] = BTNDIM_RACE_PRELOAD;
#else
constexpr char kRacePreload[] = "";
#endif
#ifdef BTNDIM_REFUSE_UNNAMED_FILES_PRELOAD
constexpr char kRefusePreload[] = BTNDIM_REFUSE_UNNAMED_FILES_PRELOAD;
#else
constexpr char kRefusePreload[] = "";
#endif

// Sanitizer and Wine settings reach the child; nothing else of our environment does.
constexpr const char* kPassedVariables[] = {
    "ASAN_OPTIONS", "UBSAN_OPTIONS",    "LSAN_OPTIONS", "WINEPREFIX", "WINEARCH",
    "WINEDEBUG",    "WINEDLLOVERRIDES", "TMPDIR",       "HOME",       "QEMU_LD_PREFIX"};

std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Wine's console draws the screen on the terminal: it hides and shows the cursor, moves it and
// clears lines with escape sequences, ends lines with "\r\r\n" and expands tabs. This undoes
// all of that, leaving the text as written. The only tabs btndim writes start a line, so eight
// spaces there were a tab.
std::string AsWritten(const std::string& drawn) {
  std::string text;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const char c = drawn[i];
    if (c == '\x1B' && i + 1 < drawn.size() && drawn[i + 1] == '[') {
      i += 2;  // a control sequence: parameters, then one final byte from '@' to '~'
      while (i < drawn.size() && (drawn[i] < '@' || drawn[i] > '~')) ++i;
      continue;
    }
    if (c == '\x1B' && i + 1 < drawn.size() && drawn[i + 1] == ']') {
      i += 2;  // an operating system command, up to BEL or ESC backslash
      while (i < drawn.size() && drawn[i] != '\a' && drawn[i] != '\x1B') ++i;
      if (i < drawn.size() && drawn[i] == '\x1B') ++i;
      continue;
    }
    if (c == '\r') continue;
    text.push_back(c);
  }
  const std::string expanded = "\n        ";
  for (std::size_t at = 0; (at = text.find(expanded, at)) != std::string::npos; ++at) {
    text.replace(at + 1, expanded.size() - 1, "\t");
  }
  return text;
}

// What the child does between fork() and execve(), all prepared before fork() so the child only
// makes async-signal-safe calls.
class ExecArgs {
 public:
  explicit ExecArgs(const LaunchOptions& options)
      : options_(options),
        path_(options.executable.empty() ? BtndimPath().string() : options.executable.string()) {
    if (UnderWine()) {
      strings_.push_back(FromEnvironment("BTNDIM_TEST_WINE"));
      strings_.push_back(path_);
      path_ = strings_.front();
      // Wine writes the console in the locale's character set: UTF-8, as on a user's terminal.
      env_[1] = "LC_ALL=C.UTF-8";
    } else if (kEmulator[0] != '\0' && (options.executable.empty() ||
                                        options.executable.filename() == BtndimPath().filename())) {
      // btndim, or a copy of it; a host program (strace) runs as it is.
      strings_.push_back(kEmulator);
      strings_.push_back(path_);
      path_ = strings_.front();
    } else {
      strings_.push_back(path_);
    }
    strings_.insert(strings_.end(), options.args.begin(), options.args.end());
    for (std::string& s : strings_) argv_.push_back(s.data());
    argv_.push_back(nullptr);
    for (const char* name : kPassedVariables) {
      if (const char* value = std::getenv(name)) env_.push_back(std::string(name) + "=" + value);
    }
    // Libraries loaded into btndim, and what they are told: in its environment, or under an
    // emulator through the emulator, which passes them to btndim alone.
    std::vector<std::string> preloads;
    std::vector<std::string> guest;
    if (options.refuse_unnamed_files && UnderEmulation()) {
      preloads.emplace_back(kRefusePreload);
      if (!options.refusals_log.empty())
        guest.push_back("BTNDIM_TEST_REFUSALS=" + options.refusals_log.string());
      guest.push_back("BTNDIM_TEST_UNNAMED_FILES_ERROR=" +
                      std::to_string(options.refusals.unnamed_files));
      guest.push_back("BTNDIM_TEST_RENAME_ERROR=" +
                      std::to_string(options.refusals.rename_without_replacing));
      guest.push_back("BTNDIM_TEST_LINK_ERROR=" + std::to_string(options.refusals.links));
    }
    const Races& races = options.races;
    if (races.pid != 0 || !races.taken_name.empty() || !races.shrunk_name.empty() ||
        races.failing_disk || races.failing_sync || races.failing_sync_of_size != 0 ||
        races.failing_folder_sync || races.slow_syncs_ms != 0 || races.unwritten_kb ||
        races.failing_file_system_sync != 0 || races.folder_on_ext4 || races.unnamed_files) {
      preloads.emplace_back(kRacePreload);
      if (races.failing_sync) guest.emplace_back("BTNDIM_TEST_FAIL_A_SYNC=1");
      if (races.failing_sync_of_size != 0) {
        guest.push_back("BTNDIM_TEST_FAIL_SYNC_OF_SIZE=" +
                        std::to_string(races.failing_sync_of_size));
      }
      if (races.failing_folder_sync) guest.emplace_back("BTNDIM_TEST_FAIL_FOLDER_SYNC=1");
      if (races.slow_syncs_ms != 0) {
        guest.push_back("BTNDIM_TEST_SLOW_SYNCS_MS=" + std::to_string(races.slow_syncs_ms));
      }
      if (races.failing_disk) guest.emplace_back("BTNDIM_TEST_FAILING_DISK=1");
      if (races.folder_on_ext4) guest.emplace_back("BTNDIM_TEST_FOLDER_EXT4=1");
      if (races.unnamed_files) {
        guest.push_back("BTNDIM_TEST_UNNAMED_FILES=" + std::to_string(*races.unnamed_files));
      }
      if (races.unwritten_kb) {
        guest.push_back("BTNDIM_TEST_UNWRITTEN_KB=" + std::to_string(*races.unwritten_kb));
      }
      if (races.failing_file_system_sync != 0) {
        guest.push_back("BTNDIM_TEST_FAIL_FILE_SYSTEM_SYNC=" +
                        std::to_string(races.failing_file_system_sync));
      }
      if (races.pid != 0) guest.push_back("BTNDIM_TEST_PID=" + std::to_string(races.pid));
      if (!races.taken_name.empty()) guest.push_back("BTNDIM_TEST_TAKE_NAME=" + races.taken_name);
      if (!races.shrunk_name.empty()) {
        guest.push_back("BTNDIM_TEST_SHRINK=" + races.shrunk_name);
        guest.push_back("BTNDIM_TEST_SHRINK_TO=" + std::to_string(races.shrunk_to));
      }
    }
    if (!preloads.empty()) {
      std::string libraries = "LD_PRELOAD=";
      for (const std::string& library : preloads) {
        libraries += (&library == &preloads.front() ? "" : ":") + library;
      }
      guest.insert(guest.begin(), libraries);
      if (UnderEmulation()) {
        std::string variables = "QEMU_SET_ENV=";
        for (const std::string& variable : guest) {
          variables += (&variable == &guest.front() ? "" : ",") + variable;
        }
        env_.push_back(variables);
      } else {
        env_.insert(env_.end(), guest.begin(), guest.end());
      }
    }
    for (std::string& s : env_) envp_.push_back(s.data());
    envp_.push_back(nullptr);
    if (options.unprivileged && ::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (nobody == nullptr) {
        ADD_FAILURE() << "no user nobody to run as";
      } else {
        user_ = nobody->pw_uid;
        group_ = nobody->pw_gid;
      }
    }
  }

  [[noreturn]] void ExecInChild(const std::filesystem::path& dir) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (options_.file_size_limit) {
      const rlimit limit{*options_.file_size_limit, *options_.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options_.open_files_limit) {
      const rlimit limit{*options_.open_files_limit, *options_.open_files_limit};
      ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (options_.address_space_limit) {
      const rlimit limit{*options_.address_space_limit, *options_.address_space_limit};
      ::setrlimit(RLIMIT_AS, &limit);
    }
    // An ignored disposition survives execve().
    for (const int signal_number : options_.ignored_signals) ::signal(signal_number, SIG_IGN);
    // And a blocked signal stays blocked.
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal_number : options_.blocked_signals) sigaddset(&blocked, signal_number);
    ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
    if (options_.refuse_unnamed_files && !UnderEmulation() && !RefuseCalls(options_.refusals)) {
      ::_exit(123);
    }
    if (user_) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(group_) != 0 || ::setuid(*user_) != 0) {
        ::_exit(124);
      }
    }
    CloseInheritedDescriptors();
    ::execve(path_.c_str(), argv_.data(), envp_.data());
    ::_exit(127);
  }

  // Only the terminal or the output reaches btndim: a file that another of the tests' threads
  // holds open (on a file system that a trial is about to unmount, say) is not held by the
  // child too, nor counted against its open-file budget.
  void CloseInheritedDescriptors() const {
#ifdef SYS_close_range
    if (::syscall(SYS_close_range, 3U, ~0U, 0U) == 0) return;
#endif
    for (int fd = 3; fd < max_fd_; ++fd) ::close(fd);
  }

 private:
  const LaunchOptions& options_;
  // Past the highest descriptor the process may hold, found before fork().
  int max_fd_ = static_cast<int>(std::min(::sysconf(_SC_OPEN_MAX), 65536L));
  std::string path_;
  std::vector<std::string> strings_;
  std::vector<std::string> env_ = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TERM=dumb"};
  std::vector<char*> argv_;
  std::vector<char*> envp_;
  std::optional<uid_t> user_;
  gid_t group_ = 0;
};

std::optional<int> WaitWithTimeout(pid_t pid, milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return status;
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (Clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(milliseconds(5));
  }
}

// In the child that leads the new session: forks btndim's process, which returns, and waits for
// it, deaf to the hang-up; then ends the way it ended.
void LeadTheSession() {
  ::signal(SIGHUP, SIG_IGN);
  const pid_t child = ::fork();
  if (child < 0) ::_exit(122);
  if (child == 0) {
    ::signal(SIGHUP, SIG_DFL);
    return;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) ::_exit(122);
  }
  if (!WIFSIGNALED(status)) ::_exit(WEXITSTATUS(status));
  ::signal(WTERMSIG(status), SIG_DFL);
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_UNBLOCK, &all, nullptr);
  ::raise(WTERMSIG(status));
  ::_exit(121);
}

void KillAndReap(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

std::filesystem::path BtndimPath() {
  const std::string chosen = FromEnvironment("BTNDIM_TEST_EXE");
  return chosen.empty() ? std::filesystem::path(kBtndimPath) : std::filesystem::path(chosen);
}

bool UnderWine() { return !FromEnvironment("BTNDIM_TEST_WINE").empty(); }

bool UnderEmulation() {
#ifdef BTNDIM_FOREIGN_PROCESSOR
  return true;
#else
  return kEmulator[0] != '\0';
#endif
}

bool CanStageRaces() { return kRacePreload[0] != '\0' && !kSanitized; }

bool CanRefuseUnnamedFiles() {
  return UnderEmulation() ? kRefusePreload[0] != '\0' : UnnamedFilesCanBeRefused();
}

TerminalSession::TerminalSession(const std::filesystem::path& dir, const LaunchOptions& options)
    : timeout_(options.timeout) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
    ADD_FAILURE() << "cannot create a pseudo-terminal";
    return;
  }
  // ptsname() hands out one buffer to every thread; trials that start sessions side by side
  // would open each other's terminals.
  char slave_buffer[128];
  if (::ptsname_r(master_, slave_buffer, sizeof slave_buffer) != 0) {
    ADD_FAILURE() << "cannot name the pseudo-terminal";
    return;
  }
  const std::string slave_name = slave_buffer;
  if (options.hold_terminal) {
    held_slave_ = ::open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  int stdout_fd = -1;
  if (!options.stdout_file.empty() || UnderWine()) {
    // Wine draws the console on the terminal only when standard output is elsewhere.
    const std::filesystem::path out =
        options.stdout_file.empty() ? "/dev/null" : options.stdout_file;
    stdout_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (stdout_fd < 0) {
      ADD_FAILURE() << "cannot create " << options.stdout_file;
      return;
    }
  }
  ExecArgs exec(options);

  pid_ = ::fork();
  if (pid_ == 0) {
    // A new session, then opening the slave makes it the controlling terminal.
    ::setsid();
    const int slave = ::open(slave_name.c_str(), O_RDWR);
    if (slave < 0 || ::ioctl(slave, TIOCSCTTY, 0) != 0) ::_exit(125);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(stdout_fd >= 0 ? stdout_fd : slave, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    if (slave > STDERR_FILENO) ::close(slave);
    if (options.under_a_session_leader) {
      // The leader never reaches the exec that closes the tests' own side of the terminal, which
      // would keep the terminal from hanging up.
      ::close(master_);
      if (stdout_fd >= 0) ::close(stdout_fd);
      LeadTheSession();
    }
    exec.ExecInChild(dir);
  }
  if (stdout_fd >= 0) ::close(stdout_fd);
  if (pid_ < 0) ADD_FAILURE() << "fork failed";
  group_ = pid_;  // the session leader leads its process group
}

TerminalSession::~TerminalSession() {
  if (pid_ > 0) KillAndReap(pid_);
  if (held_slave_ >= 0) ::close(held_slave_);
  if (master_ >= 0) ::close(master_);
}

bool TerminalSession::Drain(milliseconds wait) {
  if (output_ended_) return false;
  pollfd request{master_, POLLIN, 0};
  if (::poll(&request, 1, static_cast<int>(wait.count())) <= 0) return false;
  char buffer[4096];
  const ssize_t got = ::read(master_, buffer, sizeof buffer);
  if (got <= 0) {
    // EIO: every descriptor of the terminal's other side is closed.
    if (got == 0 || errno != EINTR) output_ended_ = true;
    return false;
  }
  raw_output_.append(buffer, static_cast<std::size_t>(got));
  return true;
}

bool TerminalSession::WaitUntilKeyWait(bool may_exit) {
  if (pid_ <= 0) return false;  // the launch failed and said so
  const auto deadline = Clock::now() + timeout_;
  // The key wait takes the terminal out of canonical mode; under Wine, its console does so when
  // the program sets the console's input mode for the key.
  while (Clock::now() < deadline) {
    // Keep reading, so the child never blocks on a full terminal.
    Drain(milliseconds(5));
    if ((Settings().c_lflag & ICANON) == 0) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      early_status_ = status;
      if (!may_exit) ADD_FAILURE() << "btndim exited before its key wait, status " << status;
      return false;
    }
  }
  ADD_FAILURE() << "btndim did not reach its key wait";
  return false;
}

bool TerminalSession::WaitUntilInputRead() {
  const auto deadline = Clock::now() + timeout_;
  for (;;) {
    int queued = 0;
    if (held_slave_ < 0 || ::ioctl(held_slave_, FIONREAD, &queued) != 0) return false;
    if (queued == 0) return true;
    if (Clock::now() > deadline) return false;
    Drain(milliseconds(1));
  }
}

bool TerminalSession::WaitForOutput(std::string_view text) {
  std::string on_terminal;  // the terminal writes each "\n" as "\r\n"
  for (const char c : text) on_terminal += c == '\n' ? "\r\n" : std::string(1, c);
  const auto deadline = Clock::now() + timeout_;
  while (raw_output_.find(on_terminal) == std::string::npos) {
    if (Clock::now() > deadline || (!Drain(milliseconds(10)) && output_ended_)) return false;
  }
  return true;
}

bool TerminalSession::WaitForMoreOutput() {
  const std::size_t had = raw_output_.size();
  const auto deadline = Clock::now() + timeout_;
  while (raw_output_.size() == had) {
    if (Clock::now() > deadline || (!Drain(milliseconds(10)) && output_ended_)) return false;
  }
  return true;
}

void TerminalSession::Type(std::string_view keys) {
  ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void TerminalSession::Signal(int signal_number) { ::kill(pid_, signal_number); }

void TerminalSession::HangUp() {
  if (master_ >= 0) ::close(std::exchange(master_, -1));
  output_ended_ = true;
}

bool TerminalSession::ProcessGroupGone() const { return ::kill(-group_, 0) != 0 && errno == ESRCH; }

std::optional<int> TerminalSession::WaitForExit() {
  const auto deadline = Clock::now() + timeout_;
  if (pid_ <= 0) {
    while (early_status_ && Clock::now() < deadline && Drain(milliseconds(100))) {
    }
    return early_status_;
  }
  std::optional<int> status;
  while (!status && Clock::now() < deadline) {
    if (!Drain(milliseconds(10)) && output_ended_) std::this_thread::sleep_for(milliseconds(2));
    int raw_status = 0;
    rusage usage{};
    if (::wait4(pid_, &raw_status, WNOHANG, &usage) == pid_) {
      status = raw_status;
      peak_rss_kib_ = usage.ru_maxrss;
    }
  }
  if (!status) return std::nullopt;
  pid_ = -1;
  // The rest of the output, up to its end; with our own descriptor of the terminal held, the end
  // never shows, so a pause ends it instead.
  const milliseconds pause = held_slave_ >= 0 ? milliseconds(100) : timeout_;
  while (Clock::now() < deadline && Drain(pause)) {
  }
  return status;
}

std::optional<int> TerminalSession::WaitForExitUnread(milliseconds limit) {
  if (pid_ <= 0) return early_status_;
  std::optional<int> status = WaitWithTimeout(pid_, limit);
  if (status) pid_ = -1;
  return status;
}

std::string TerminalSession::output() const {
  if (UnderWine()) return AsWritten(raw_output_);
  std::string text;
  text.reserve(raw_output_.size());
  for (std::size_t i = 0; i < raw_output_.size(); ++i) {
    if (raw_output_[i] == '\r' && i + 1 < raw_output_.size() && raw_output_[i + 1] == '\n') {
      continue;
    }
    text.push_back(raw_output_[i]);
  }
  return text;
}

termios TerminalSession::Settings() const {
  termios settings{};
  EXPECT_EQ(::tcgetattr(master_, &settings), 0);
  return settings;
}

std::string TerminalSession::UnreadInput() {
  EXPECT_GE(held_slave_, 0);
  termios settings{};
  ::tcgetattr(held_slave_, &settings);
  // Non-canonical, so a partial line counts too.
  settings.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  ::tcsetattr(held_slave_, TCSANOW, &settings);
  std::string unread;
  char buffer[256];
  ssize_t got = 0;
  while ((got = ::read(held_slave_, buffer, sizeof buffer)) > 0) {
    unread.append(buffer, static_cast<std::size_t>(got));
  }
  return unread;
}

namespace {

// Starts btndim in `dir` in a session of its own with no terminal; its pid, or -1.
pid_t StartWithoutTerminal(const std::filesystem::path& dir,
                           const std::filesystem::path& output_file, const LaunchOptions& options) {
  const int out = ::open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  const int null_in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out < 0 || null_in < 0) {
    ADD_FAILURE() << "cannot open the child's standard streams";
    if (out >= 0) ::close(out);
    if (null_in >= 0) ::close(null_in);
    return -1;
  }
  ExecArgs exec(options);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();  // a new session has no controlling terminal
    ::dup2(null_in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    exec.ExecInChild(dir);
  }
  ::close(out);
  ::close(null_in);
  return pid;
}

}  // namespace

std::optional<int> RunWithoutTerminal(const std::filesystem::path& dir,
                                      const std::filesystem::path& output_file) {
  const pid_t pid = StartWithoutTerminal(dir, output_file, LaunchOptions{});
  if (pid < 0) return std::nullopt;
  std::optional<int> status = WaitWithTimeout(pid, kTimeout);
  if (!status) KillAndReap(pid);
  return status;
}

DetachedRun::DetachedRun(const std::filesystem::path& dir, const LaunchOptions& options)
    : timeout_(options.timeout), pid_(StartWithoutTerminal(dir, "/dev/null", options)) {}

DetachedRun::~DetachedRun() {
  if (pid_ > 0) KillAndReap(pid_);
}

void DetachedRun::Signal(int signal_number) {
  if (pid_ > 0) ::kill(pid_, signal_number);
}

std::optional<int> DetachedRun::WaitForExit() {
  if (pid_ <= 0) return std::nullopt;
  std::optional<int> status = WaitWithTimeout(pid_, timeout_);
  if (status) pid_ = -1;
  return status;
}

}  // namespace btndim::testing

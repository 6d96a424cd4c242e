#ifndef BTNDIM_TESTS_SUPPORT_BTNDIM_PROCESS_H_
#define BTNDIM_TESTS_SUPPORT_BTNDIM_PROCESS_H_

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/unnamed_files.h"

namespace btndim::testing {

using std::chrono::milliseconds;
inline constexpr milliseconds kTimeout{10'000};

// The btndim under test: the one built with these tests, or the program that the environment
// variable BTNDIM_TEST_EXE names. When BTNDIM_TEST_WINE names a Wine binary too, that program
// (btndim.exe) runs under Wine, its standard output goes to /dev/null (or stdout_file), and the
// terminal's text is read the way Wine's console draws it.
std::filesystem::path BtndimPath();
bool UnderWine();
// True in a build for another processor, where btndim runs under qemu-user, started by the
// tests or by the system (binfmt_misc): the child is then the emulator, so what /proc, strace or
// a seccomp filter see of it are the emulator's own system calls.
bool UnderEmulation();
// Whether LaunchOptions::refuse_unnamed_files can be honoured here.
bool CanRefuseUnnamedFiles();
// Whether LaunchOptions::races can be staged here (Linux: a library loaded into btndim, which
// AddressSanitizer's runtime, loaded first, does not let in).
bool CanStageRaces();

// Races a test makes happen at an exact moment, through a library loaded into btndim.
struct Races {
  // What getpid() says in btndim, so the temporary names it picks are known (0: its own).
  long pid = 0;
  // Just before btndim gives a copy this name, another file takes it, as a second program may.
  std::string taken_name;
  // Just after btndim learns this input's size (fstat), the file is cut to `shrunk_to` bytes.
  std::string shrunk_name;
  long shrunk_to = 0;
  // Every file system looks like xfs (fstatfs), so a group of copies is put on the disk by
  // waiting for each copy's write-back, and that wait fails as on a failing disk (EIO).
  bool failing_disk = false;
  // The first fdatasync() in btndim fails (EIO), on whichever thread it comes.
  bool failing_sync = false;
  // The first fdatasync() of a file of this many bytes fails (EIO); 0: none.
  long failing_sync_of_size = 0;
  // Every file system looks like xfs, so the folder's sync carries a group's bytes, and that
  // sync of a folder fails (EIO).
  bool failing_folder_sync = false;
  // Each sync of a file (fdatasync, and the wait of sync_file_range) first sleeps this long, as
  // on a slow disk; 0: none.
  long slow_syncs_ms = 0;
  // How many kB the system's memory figures (/proc/meminfo) say are unwritten; none: the real
  // figures.
  std::optional<long> unwritten_kb;
  // Every file system looks like ext4 without a journal, and the Nth sync of a whole file system
  // (syncfs) fails (EIO); 0: none.
  int failing_file_system_sync = 0;
  // Every folder looks like one on ext4 (statfs), so copies are made several at once.
  bool folder_on_ext4 = false;
  // After this many files made with no name, the file system has no more (EOPNOTSUPP), and a
  // copy takes a temporary name; none: as many as the file system has.
  std::optional<long> unnamed_files;
};

struct LaunchOptions {
  // The program to run; empty means the built btndim.
  std::filesystem::path executable;
  std::vector<std::string> args;
  // Where standard output goes; empty means the terminal (or /dev/null without one).
  std::filesystem::path stdout_file;
  // RLIMIT_FSIZE for the child.
  std::optional<rlim_t> file_size_limit;
  // RLIMIT_NOFILE for the child: how many files it may hold open.
  std::optional<rlim_t> open_files_limit;
  // RLIMIT_AS for the child: how much memory it may map, in bytes.
  std::optional<rlim_t> address_space_limit;
  // Signals the child starts with ignored, as under nohup, and with blocked.
  std::vector<int> ignored_signals;
  std::vector<int> blocked_signals;
  // Keep a descriptor of the terminal open here, so input the child left unread can be seen.
  bool hold_terminal = false;
  // btndim is not the leader of its session: a leader of the tests' own holds the terminal, takes
  // no hang-up signal and passes none on, and ends as btndim ended. So a hang-up reaches btndim
  // only as its terminal going away, and never as the kernel's SIGHUP.
  bool under_a_session_leader = false;
  // Run as the user nobody when the tests run as root, so permissions apply. The executable and
  // the folder must then be open to everyone.
  bool unprivileged = false;
  // Make the child's file system refuse unnamed files (O_TMPFILE), so copies take the way of a
  // temporary name: a seccomp filter, or under an emulator a library loaded into btndim. Linux
  // only; the child exits with status 123 where it cannot be done (see CanRefuseUnnamedFiles).
  bool refuse_unnamed_files = false;
  // With refuse_unnamed_files: the error each call fails with (see Refusals), so that each way
  // of naming a copy can be refused in turn.
  Refusals refusals;
  // Races staged in btndim; see CanStageRaces().
  Races races;
  // Under an emulator, where each refused O_TMPFILE adds a byte; empty: nowhere.
  std::filesystem::path refusals_log;
  // How long the child may take to reach its key wait, and then to end.
  milliseconds timeout = kTimeout;
};

// The built btndim, run in `dir` in a new session whose controlling terminal is a fresh
// pseudo-terminal, with a fixed environment. Kills the child if it is still running at the end.
class TerminalSession {
 public:
  TerminalSession(const std::filesystem::path& dir, const LaunchOptions& options = {});
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;
  ~TerminalSession();

  // True once the child has switched the terminal out of canonical mode, i.e. sits in its key
  // wait, with all it wrote so far collected. False if it exits or the timeout passes first;
  // an exit fails the test unless `may_exit`, and WaitForExit() then gives its status.
  [[nodiscard]] bool WaitUntilKeyWait(bool may_exit = false);

  // Reads the child's output until it holds `text`. False if the output ends or the timeout
  // passes first.
  [[nodiscard]] bool WaitForOutput(std::string_view text);

  // Reads until more output than before has come. False if the output ends or the timeout
  // passes first.
  [[nodiscard]] bool WaitForMoreOutput();

  void Type(std::string_view keys);
  void Signal(int signal_number);
  [[nodiscard]] pid_t pid() const { return pid_; }
  // Closes our side of the terminal, as a closed terminal window does: the terminal hangs up.
  void HangUp();

  // Waits for the child to end and collects the rest of its output. Returns the wait status, or
  // nothing on a timeout.
  [[nodiscard]] std::optional<int> WaitForExit();

  // Waits up to `limit` for the child to end without reading the terminal, so a child blocked
  // on it stays blocked. Returns the wait status, or nothing if it is still running.
  [[nodiscard]] std::optional<int> WaitForExitUnread(milliseconds limit);

  // The child's peak resident set size in KiB. REQUIRES: WaitForExit() returned a status.
  [[nodiscard]] long peak_rss_kib() const { return peak_rss_kib_; }

  // True if no process is left in the child's process group. REQUIRES: WaitForExit() returned a
  // status.
  [[nodiscard]] bool ProcessGroupGone() const;

  // All text the terminal got so far, with the terminal's CR LF turned back into LF.
  [[nodiscard]] std::string output() const;

  [[nodiscard]] termios Settings() const;

  // Bytes typed but never read by the child. REQUIRES: LaunchOptions::hold_terminal.
  [[nodiscard]] std::string UnreadInput();

  // Waits until the child has read everything typed so far. False on a timeout. REQUIRES:
  // LaunchOptions::hold_terminal.
  [[nodiscard]] bool WaitUntilInputRead();

 private:
  // Reads what is available, waiting up to `wait` for the first byte. False at end of output.
  bool Drain(milliseconds wait);

  milliseconds timeout_;
  int master_ = -1;
  int held_slave_ = -1;
  pid_t pid_ = -1;
  pid_t group_ = -1;
  std::optional<int> early_status_;  // of a child that ended before its key wait
  long peak_rss_kib_ = 0;
  bool output_ended_ = false;
  std::string raw_output_;
};

// Runs the built btndim in `dir` with no controlling terminal at all, standard input from
// /dev/null and standard output and error to `output_file`. Returns the wait status, or nothing
// on a timeout (the child is killed).
[[nodiscard]] std::optional<int> RunWithoutTerminal(const std::filesystem::path& dir,
                                                    const std::filesystem::path& output_file);

// The built btndim started in `dir` with no controlling terminal, as RunWithoutTerminal does (its
// output to /dev/null), and left to run. Kills the child if it is still running at the end.
class DetachedRun {
 public:
  explicit DetachedRun(const std::filesystem::path& dir, const LaunchOptions& options = {});
  DetachedRun(const DetachedRun&) = delete;
  DetachedRun& operator=(const DetachedRun&) = delete;
  ~DetachedRun();

  void Signal(int signal_number);
  // Waits for the child to end; its wait status, or nothing on a timeout.
  [[nodiscard]] std::optional<int> WaitForExit();

 private:
  milliseconds timeout_;
  pid_t pid_ = -1;
};

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_BTNDIM_PROCESS_H_

#ifndef BTNDIM_BENCH_TIMED_RUN_H_
#define BTNDIM_BENCH_TIMED_RUN_H_

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace btndim::bench {

enum class Terminal {
  kNone,  // a session of its own with no terminal; standard streams on /dev/null
  kPty,   // a fresh pseudo-terminal as controlling terminal, its output read and thrown away
};

struct Measurement {
  double seconds = 0;      // wall time
  double cpu_seconds = 0;  // the child's user and system time
  long peak_rss_kib = 0;   // the child's peak resident set size
};

// Runs `argv` in `dir` and measures it. With a terminal the clock stops when the program starts
// waiting for a key (the terminal leaves canonical mode), and a key then ends it. Nothing on a
// failed start or a non-zero exit.
std::optional<Measurement> TimedRun(const std::vector<std::string>& argv,
                                    const std::filesystem::path& dir, Terminal terminal);

}  // namespace btndim::bench

#endif  // BTNDIM_BENCH_TIMED_RUN_H_

#ifndef BTNDIM_BENCH_REPORT_H_
#define BTNDIM_BENCH_REPORT_H_

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace btndim::bench {

[[nodiscard]] double Median(std::vector<double> values);

struct Spread {
  double median;
  double low;
  double high;
};

// The ratio of two variants in each round, where they ran seconds apart: steadier than the ratio
// of medians on a machine whose speed drifts from round to round.
[[nodiscard]] Spread PairedRatios(const std::vector<double>& numerators,
                                  const std::vector<double>& denominators);

// printf into a string.
[[nodiscard]] std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Lines to the terminal and, appended, to a file.
class Report {
 public:
  explicit Report(const std::filesystem::path& path) : file_(path, std::ios::app) {}
  void Line(const std::string& text);

 private:
  std::ofstream file_;
};

}  // namespace btndim::bench

#endif  // BTNDIM_BENCH_REPORT_H_

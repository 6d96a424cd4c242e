/*
 * Reduces paired benchmark timings to a median with its lowest and highest ratio, and sends each
 * report line to the terminal and the file at once, so an interrupted run keeps the lines already
 * written.
 */
#include "bench/report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace btndim::bench {

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // Needs at least one value; {1, 2, 4, 9} gives (2 + 4) / 2 = 3.
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

Spread PairedRatios(const std::vector<double>& numerators,
                    const std::vector<double>& denominators) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < numerators.size() && i < denominators.size(); ++i) {
    ratios.push_back(numerators[i] / denominators[i]);
  }
  if (ratios.empty()) return {0, 0, 0};
  const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
  // Median() sorts its own copy, so both iterators stay valid.
  return {Median(ratios), *low, *high};
}

std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

void Report::Line(const std::string& text) {
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
  file_ << text << '\n';
  file_.flush();
}

}  // namespace btndim::bench

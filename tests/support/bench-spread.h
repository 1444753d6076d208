// The spread of a measure over the alternating rounds of a benchmark.
// The machines these run on are shared and drift, so a benchmark runs its
// sides in alternating rounds of one run and reports each ratio as its
// median, minimum and maximum over the rounds.
#ifndef VORLA_TEST_BENCH_SPREAD_H
#define VORLA_TEST_BENCH_SPREAD_H

#include <stdio.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace vorla_test {

struct Spread {
  double median = 0, min = 0, max = 0;
};

inline Spread spread_of(std::vector<double> v) {
  Spread s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  s.min = v.front();
  s.max = v.back();
  return s;
}

// One line: "  what  median M  min A  max B" with the values in the format
// given (for instance "%.2f" or "%.1f%%").
inline void print_spread(const char *what, const std::vector<double> &v,
                         const char *format = "%.2f") {
  Spread s = spread_of(v);
  char median[32], min[32], max[32];
  snprintf(median, sizeof median, format, s.median);
  snprintf(min, sizeof min, format, s.min);
  snprintf(max, sizeof max, format, s.max);
  printf("  %-40s median %9s  min %9s  max %9s\n", what, median, min, max);
}

// Wall-clock seconds, for timing one side of a round.
inline double wall_seconds() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace vorla_test

#endif

// The benchmarks' one clock and one ratio: every figure is taken with this
// clock and every ratio of two figures measured side by side in one run is
// printed through Ratio, so that the benchmarks' figures read alike.
#pragma once

#include <algorithm>
#include <chrono>

using BenchClock = std::chrono::steady_clock;

inline double Millis(BenchClock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}
inline double Micros(BenchClock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}
inline double MillisSince(BenchClock::time_point start) { return Millis(BenchClock::now() - start); }
inline double MicrosSince(BenchClock::time_point start) { return Micros(BenchClock::now() - start); }

// `measured` over `base`, both in one unit. A base under a thousandth of
// that unit is too short to time and counts as a thousandth: the ratio is
// then large, never infinite.
inline double Ratio(double measured, double base) { return measured / std::max(base, 1e-3); }

// Microseconds per call of `f(k)` over `n` calls, k counting from 0.
template <class F>
double MicrosPerCall(int n, F&& f) {
  const auto start = BenchClock::now();
  for (int k = 0; k < n; ++k) f(k);
  return MicrosSince(start) / std::max(n, 1);
}

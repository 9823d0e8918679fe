// The benchmarks' one clock and one ratio: every figure is taken with this
// clock and every ratio of two figures measured side by side in one run is
// printed through Ratio, so that the benchmarks' figures read alike.
#pragma once

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "host/wait_scale.h"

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

// The benchmarks' lock waits, bounded like every other wait: the time-out is
// scaled once, outside the timed loop, and a wait that times out or fails is
// counted, so that a lock never released ends the benchmark in a failure,
// never in a hang.
class BenchLockWaits {
 public:
  explicit BenchLockWaits(int nominalMs = 10000) : ms_(static_cast<DWORD>(ScaledMs(nominalMs))) {}
  // True when `m` is now held by the calling thread.
  bool Take(HANDLE m) {
    const DWORD r = WaitForSingleObject(m, ms_);
    if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED) return true;
    ++missed_;
    return false;
  }
  int Missed() const { return missed_.load(); }

 private:
  DWORD ms_;
  std::atomic<int> missed_{0};
};

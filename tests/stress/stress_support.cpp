/*
 * Gives the stress tests their seed and round counts, and waits for their runs. Each
 * DisplayCounter counts one window's display messages; Shown adds the counters up, and RunsEnd
 * takes that sum as its sign of progress while it waits for the stop messages.
 */
#include "tests/stress/stress_support.h"

#include <windows.h>
// needs windows.h first
#include <commctrl.h>

#include <cstdio>
#include <climits>
#include <string>

#include "host/env_number.h"
#include "host/pump.h"
#include "module/host_messages.h"
#include "tests/support/process_counters.h"

uint64_t StressSeed(const char* run) {
  std::printf("[%s] ", run);
  return EnvSeed("PRADELIN_STRESS_SEED", FreshSeed());
}

int StressCount(const char* name, int fallback) {
  const double n = EnvNumber(name, 0);
  // The range is checked before the cast, since converting a double that does not fit an int is
  // undefined. 2.9 gives 2; unset, 0 and NaN give the fallback.
  return n >= 1 && n <= INT_MAX ? static_cast<int>(n) : fallback;
}

DisplayCounter::DisplayCounter(HWND w) : hwnd_(w) {
  // Id 1 with this procedure. The window keeps a raw pointer to the counter until the subclass is
  // removed.
  SetWindowSubclass(hwnd_, Proc, 1, reinterpret_cast<DWORD_PTR>(this));
}

DisplayCounter::~DisplayCounter() {
  if (IsWindow(hwnd_)) RemoveWindowSubclass(hwnd_, Proc, 1);
}

LRESULT CALLBACK DisplayCounter::Proc(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                      DWORD_PTR self) {
  if (msg == WM_AFFMESTD) ++reinterpret_cast<DisplayCounter*>(self)->count_;
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(h, Proc, 1);
  // Counted messages are passed on too, so the window behaves as it would without a counter.
  return DefSubclassProc(h, msg, wp, lp);
}

int64_t Shown(const std::vector<std::unique_ptr<DisplayCounter>>& counters) {
  int64_t n = 0;
  for (const auto& c : counters) n += c->Count();
  return n;
}

Wait RunsEnd(const HostWindow& host, const std::vector<std::unique_ptr<DisplayCounter>>& shown,
             int runs, int64_t steps, int stall_ms) {
  // The two last arguments are the report's text and the runaway limit: 16384 steps due allow
  // 32768.
  return PumpWhileProgressing(
      [&] { return host.Count(WM_HOST_RUNSTATE, 0) >= runs; }, [&] { return Shown(shown); },
      stall_ms,
      std::to_string(runs) + " x WM_HOST_RUNSTATE(0) (progress: display steps shown, " +
          std::to_string(steps) + " due)",
      [&] { return host.Tail(); }, 2 * steps);
}

bool WaitForThreads(uint32_t threads, int timeout_ms) {
  return static_cast<bool>(
      PumpUntil([&] { return ThreadsOfThisProcess() <= threads; }, timeout_ms, "threads back"));
}

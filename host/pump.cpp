/*
 * Runs the calling thread's message loop in short slices, so that its windows keep answering while
 * a test waits. The two conditional waits share one cycle: dispatch what is queued, test the
 * condition, check the clock, sleep briefly. The condition comes before the deadline, so work
 * finished by the last pump still counts as success.
 */
#include "host/pump.h"

#include <windows.h>

#include <algorithm>

void PumpPending() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

namespace {

// Sleeps until input arrives or `ms` passes; incoming sends are served by
// the next PumpPending.
void WaitForInput(DWORD ms) {
  // MWMO_INPUTAVAILABLE also wakes for input already seen but left in the queue; without it the
  // thread could sleep on it.
  MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

}  // namespace

void PumpFor(int ms) {
  const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(std::max(ms, 0));
  for (;;) {
    PumpPending();
    const ULONGLONG now = GetTickCount64();
    if (now >= end) return;
    WaitForInput(static_cast<DWORD>(std::min<ULONGLONG>(end - now, 10)));
  }
}

Wait PumpUntil(const std::function<bool()>& done, int timeout_ms, const std::string& expected,
               const std::function<std::string()>& seen) {
  const ULONGLONG start = GetTickCount64();
  const ULONGLONG end = start + static_cast<ULONGLONG>(ScaledMs(timeout_ms));
  for (;;) {
    PumpPending();
    if (done()) return {true, {}};
    const ULONGLONG now = GetTickCount64();
    if (now >= end) break;
    // At most 10 ms per sleep, since `done` may turn true through another thread without a message
    // arriving here.
    WaitForInput(static_cast<DWORD>(std::min<ULONGLONG>(end - now, 10)));
  }
  std::string report = "timed out after " + ScaledText(timeout_ms) + " waiting for " + expected;
  if (seen) report += "\nseen:\n" + seen();
  return {false, report};
}

Wait PumpWhileProgressing(const std::function<bool()>& done,
                          const std::function<int64_t()>& progress, int stall_ms,
                          const std::string& expected, const std::function<std::string()>& seen,
                          int64_t limit) {
  const ULONGLONG start = GetTickCount64();
  const ULONGLONG stall = static_cast<ULONGLONG>(ScaledMs(stall_ms));
  // Never unbounded: a count that keeps growing must still end the wait.
  limit = std::max<int64_t>(limit, 1);
  int64_t last = progress();
  ULONGLONG moved = start;
  std::string why;
  for (;;) {
    PumpPending();
    if (done()) return {true, {}};
    const ULONGLONG now = GetTickCount64();
    const int64_t p = progress();
    // Any change restarts the stall clock, a falling count included.
    if (p != last) {
      last = p;
      moved = now;
    }
    // Reached only while `done` is false: a run that completes past the limit still passes.
    if (p > limit) {
      why = "went past " + std::to_string(limit) + " (at " + std::to_string(p) + ")";
      break;
    }
    if (now - moved >= stall) {
      why = "stood still at " + std::to_string(p) + " for " + ScaledText(stall_ms);
      break;
    }
    // The stall check above keeps this unsigned difference above zero, so it cannot wrap.
    WaitForInput(static_cast<DWORD>(std::min<ULONGLONG>(moved + stall - now, 10)));
  }
  std::string report = "progress " + why + ", " +
                       std::to_string((GetTickCount64() - start) / 1000) +
                       " s into the wait for " + expected;
  if (seen) report += "\nseen:\n" + seen();
  return {false, report};
}

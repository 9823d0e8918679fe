/*
 * Keeps the calling thread's window messages moving while it waits, by draining the queue,
 * checking the clock and sleeping in turns.
 */
#include "host/kit/pump.h"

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
  // MWMO_INPUTAVAILABLE also returns for input that was already seen in the queue but not removed;
  // without it the wait would ignore such input.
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
  const ULONGLONG end = start + static_cast<ULONGLONG>(std::max(timeout_ms, 0));
  for (;;) {
    PumpPending();
    // Checked before the clock, so a timeout of 0 still gets one test after one pumping.
    if (done()) return {true, {}};
    const ULONGLONG now = GetTickCount64();
    if (now >= end) break;
    // Capped at 10 ms because `done` may turn true without a message that wakes this thread.
    WaitForInput(static_cast<DWORD>(std::min<ULONGLONG>(end - now, 10)));
  }
  std::string report = "timed out after " + std::to_string(timeout_ms) + " ms waiting for " +
                       expected;
  if (seen) report += "\nseen:\n" + seen();
  return {false, report};
}

// Message pumping for the test's own thread. The module's windows and the
// host window live on it, and measuring threads wait in sends to them, so a
// test that waits must keep pumping. Every wait is bounded, and every bound
// here is nominal: the wait lasts ScaledMs of it (host/wait_scale.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/wait_scale.h"

// Outcome of a bounded wait; `report` says what was expected and what was
// seen when it timed out.
struct Wait {
  bool ok = false;
  std::string report;
  explicit operator bool() const { return ok; }
};

// [UI thread] Dispatches what is pending, including sends from other threads.
void PumpPending();

// [UI thread] Pumps for `ms` milliseconds, not scaled: a pause, not a wait.
// Nothing may count on something happening within it.
void PumpFor(int ms);

// [UI thread] Pumps until `done` holds or ScaledMs(`timeout_ms`) passes.
// `seen`, when given, describes the state for the report.
Wait PumpUntil(const std::function<bool()>& done, int timeout_ms, const std::string& expected,
               const std::function<std::string()>& seen = {});

// [UI thread] For runs whose length is a count (journal lines, display
// steps), not a time: pumps until `done` holds, for as long as `progress`
// keeps growing. Fails when it stands still for ScaledMs(`stall_ms`), or
// passes `limit` without `done`: a slow machine makes the wait longer, a
// stuck or runaway run still fails. There is always a limit: below 1 it
// counts as 1.
Wait PumpWhileProgressing(const std::function<bool()>& done,
                          const std::function<int64_t()>& progress, int stall_ms,
                          const std::string& expected,
                          const std::function<std::string()>& seen, int64_t limit);

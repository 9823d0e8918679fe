// Message pumping for the test's own thread. The module's windows and the
// host window live on it, and measuring threads wait in sends to them, so a
// test that waits must keep pumping. Every wait is bounded.
#pragma once

#include <functional>
#include <string>

// Outcome of a bounded wait; `report` says what was expected and what was
// seen when it timed out.
struct Wait {
  bool ok = false;
  std::string report;
  explicit operator bool() const { return ok; }
};

// [UI thread] Dispatches what is pending, including sends from other threads.
void PumpPending();

// [UI thread] Pumps for `ms` milliseconds.
void PumpFor(int ms);

// [UI thread] Pumps until `done` holds or `timeout_ms` passes. `seen`, when
// given, describes the state for the report.
Wait PumpUntil(const std::function<bool()>& done, int timeout_ms, const std::string& expected,
               const std::function<std::string()>& seen = {});

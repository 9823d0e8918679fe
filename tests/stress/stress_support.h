// What every stress run shares: its seed and counts from the environment,
// printed so that a run can be replayed, and a count of the display messages
// a thermometer window received.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/host_window.h"

// PRADELIN_STRESS_SEED replays a run; otherwise a fresh seed. Printed either way.
uint64_t StressSeed(const char* run);
// `name` from the environment when set and positive, else `fallback`.
int StressCount(const char* name, int fallback);

// Counts WM_AFFMESTD on one window through a subclass, on the window's thread.
class DisplayCounter {
 public:
  explicit DisplayCounter(HWND w);
  ~DisplayCounter();
  DisplayCounter(const DisplayCounter&) = delete;
  DisplayCounter& operator=(const DisplayCounter&) = delete;
  int Count() const { return count_; }

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  HWND hwnd_;
  int count_ = 0;
};

// Display steps shown by all of them: the progress of runs at once.
int64_t Shown(const std::vector<std::unique_ptr<DisplayCounter>>& counters);

// Pumps until `runs` runs told the host they stopped, for as long as display
// steps keep coming (at most `stall_ms`, nominal, without one); more than
// twice `steps` shown in all is a runaway.
Wait RunsEnd(const HostWindow& host, const std::vector<std::unique_ptr<DisplayCounter>>& shown,
             int runs, int64_t steps, int stall_ms);

// Waits, pumping, until the thread count is back to `threads` or below.
bool WaitForThreads(uint32_t threads, int timeout_ms);

// The process's own resource counters, read with the platform's calls, so
// that a long run can be compared with where it started. The one counter
// every leak check goes through.
#pragma once

#include <cstdint>
#include <string>

// One count per kind. Wine answers 0 to GetProcessHandleCount,
// GetGuiResources and PrivateUsage, so there each is counted the long way
// (probed handle values, VirtualQuery); `probed` says which kinds were.
struct ProcessCounters {
  uint32_t handles = 0;       // GetProcessHandleCount, else values GetHandleInformation accepts
  uint32_t gdi = 0;           // GetGuiResources, else values GetObjectType accepts
  uint32_t user = 0;          // GetGuiResources, else values IsWindow or IsMenu accepts
  uint64_t privateBytes = 0;  // PrivateUsage, else MEM_COMMIT MEM_PRIVATE regions
  uint32_t threads = 0;       // Toolhelp32 threads owned by this process
  uint32_t windows = 0;       // windows of this process, top-level and child
  std::string probed;         // the kinds the platform did not answer for

  std::string Text() const;
};

ProcessCounters ReadProcessCounters();  // slow (about a second): handles are probed one by one
uint32_t ThreadsOfThisProcess();        // fast

// Margins within which a count counts as back where it started.
struct CounterMargins {
  uint32_t handles = 8;
  uint32_t gdi = 4;
  uint32_t user = 4;
  uint64_t privateBytes = 4u << 20;
  uint32_t threads = 1;
  uint32_t windows = 0;
};

// Empty when `after` is within `m` above `before`, else what grew.
std::string CountersGrown(const ProcessCounters& before, const ProcessCounters& after,
                          const CounterMargins& m = {});

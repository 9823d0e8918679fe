// The process's own resource counters, so that a long run can be compared
// with where it started. The one counter every leak check goes through.
#pragma once

#include <cstdint>
#include <string>

// One count per kind, each by a probe that sees what Wine holds: Wine
// answers 0 to GetProcessHandleCount, GetGuiResources and PrivateUsage
// whatever the process holds, so a check on those could never fail. The
// probes lean on how Wine hands out handle values; support_process_counters
// plants objects of every kind and fails where a probe misses them, so on
// another platform the checks fail rather than pass.
struct ProcessCounters {
  uint32_t handles = 0;       // handle values GetHandleInformation accepts
  uint32_t gdi = 0;           // values GetObjectType accepts
  uint32_t user = 0;          // values IsWindow (this process's) or IsMenu accepts
  uint64_t privateBytes = 0;  // committed private regions
  uint32_t threads = 0;       // Toolhelp32 threads owned by this process
  uint32_t windows = 0;       // windows of this process, top-level and child

  std::string Text() const;
};

ProcessCounters ReadProcessCounters();  // slow (about a second): handles are probed one by one
uint32_t ThreadsOfThisProcess();        // fast
uint64_t CommittedPrivateBytes();       // fast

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

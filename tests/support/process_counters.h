// The process's own resource counters, read with the platform's calls, so
// that a long run can be compared with where it started. The one counter
// every leak check goes through.
#pragma once

#include <cstdint>
#include <string>

struct ProcessCounters {
  uint32_t handles = 0;       // GetProcessHandleCount
  uint32_t gdi = 0;           // GetGuiResources GR_GDIOBJECTS
  uint32_t user = 0;          // GetGuiResources GR_USEROBJECTS
  uint64_t privateBytes = 0;  // PROCESS_MEMORY_COUNTERS_EX::PrivateUsage
  uint32_t threads = 0;       // Toolhelp32 threads owned by this process
  // Wine answers 0 to the first four; these are counted the long way.
  uint32_t probedHandles = 0;     // values that GetHandleInformation accepts
  uint32_t probedGdi = 0;         // values that GetObjectType accepts
  uint32_t probedUser = 0;        // values that IsWindow or IsMenu accepts, message-only too
  uint32_t windows = 0;           // windows of this process, top-level and child
  uint64_t committedPrivate = 0;  // MEM_COMMIT, MEM_PRIVATE regions by VirtualQuery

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

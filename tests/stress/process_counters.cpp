/*
 * Reads the process's handle, GDI, USER, memory and thread counts from Win32 and compares two such
 * readings. A caller reads before and after the work, then hands both to CountersGrown with its
 * margins; an empty string means that no counter grew past its margin.
 */
#include "tests/stress/process_counters.h"

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdio>

namespace {

uint32_t ThreadsOfThisProcess() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  // A running process has at least one thread, so 0 can only mean that the snapshot failed.
  if (snap == INVALID_HANDLE_VALUE) return 0;
  const DWORD self = GetCurrentProcessId();
  uint32_t n = 0;
  THREADENTRY32 e{};
  e.dwSize = sizeof e;
  for (BOOL more = Thread32First(snap, &e); more; more = Thread32Next(snap, &e)) {
    // The snapshot lists the threads of the whole system, hence the filter by owner.
    if (e.th32OwnerProcessID == self) ++n;
    e.dwSize = sizeof e;
  }
  CloseHandle(snap);
  return n;
}

}  // namespace

ProcessCounters ReadProcessCounters() {
  ProcessCounters c;
  HANDLE self = GetCurrentProcess();
  DWORD handles = 0;
  // A failed query leaves the field as ProcessCounters initialises it.
  if (GetProcessHandleCount(self, &handles)) c.handles = handles;
  c.gdi = GetGuiResources(self, GR_GDIOBJECTS);
  c.user = GetGuiResources(self, GR_USEROBJECTS);
  PROCESS_MEMORY_COUNTERS_EX m{};
  m.cb = sizeof m;
  if (GetProcessMemoryInfo(self, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m))
    c.privateBytes = m.PrivateUsage;
  c.threads = ThreadsOfThisProcess();
  return c;
}

std::string ProcessCounters::Text() const {
  char t[160];
  std::snprintf(t, sizeof t, "handles %u, GDI %u, USER %u, private %.1f MB, threads %u", handles,
                gdi, user, privateBytes / 1048576.0, threads);
  return t;
}

std::string CountersGrown(const ProcessCounters& before, const ProcessCounters& after,
                          const CounterMargins& m) {
  std::string grown;
  auto check = [&](const char* name, uint64_t b, uint64_t a, uint64_t margin) {
    // The margin is added to `b` because `a - b` would wrap when a counter fell. With 100 before
    // and a margin of 5, 105 passes and 106 is reported.
    if (a > b + margin) {
      char t[96];
      std::snprintf(t, sizeof t, "%s %llu -> %llu; ", name, static_cast<unsigned long long>(b),
                    static_cast<unsigned long long>(a));
      grown += t;
    }
  };
  check("handles", before.handles, after.handles, m.handles);
  check("GDI", before.gdi, after.gdi, m.gdi);
  check("USER", before.user, after.user, m.user);
  check("private bytes", before.privateBytes, after.privateBytes, m.privateBytes);
  check("threads", before.threads, after.threads, m.threads);
  return grown;
}

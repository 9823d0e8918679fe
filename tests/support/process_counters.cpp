/*
 * Counts the process's handles, GDI and USER objects by probing the possible handle values one by
 * one, and its private memory by walking the address space. ReadProcessCounters gathers these with
 * the thread and window counts in one reading, and CountersGrown compares two readings against
 * margins. The counts are taken one after another, so a reading is not a single instant.
 */
#include "tests/support/process_counters.h"

#include <windows.h>
// needs windows.h first
#include <tlhelp32.h>

#include <cstdio>
#include <string>

uint32_t ThreadsOfThisProcess() {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  // 0 stands for a failed snapshot; a running process has at least one thread.
  if (snap == INVALID_HANDLE_VALUE) return 0;
  const DWORD self = GetCurrentProcessId();
  uint32_t n = 0;
  THREADENTRY32 e{};
  e.dwSize = sizeof e;
  for (BOOL more = Thread32First(snap, &e); more; more = Thread32Next(snap, &e)) {
    if (e.th32OwnerProcessID == self) ++n;
    e.dwSize = sizeof e;
  }
  CloseHandle(snap);
  return n;
}

namespace {

// Wine hands out the lowest free handle value, so the low range holds them all.
uint32_t ProbedHandles() {
  uint32_t n = 0;
  // Handle values are multiples of 4 and 0 is none, so this asks about 4 to 65532, or 16383
  // values.
  for (uintptr_t v = 4; v < (1u << 16); v += 4) {
    DWORD flags = 0;
    // The call succeeds for an open handle; the flags themselves are not used.
    if (GetHandleInformation(reinterpret_cast<HANDLE>(v), &flags)) ++n;
  }
  return n;
}

// Wine takes a GDI handle by its low word alone and answers for no other
// process's objects, so the low range holds all of ours.
uint32_t ProbedGdiObjects() {
  uint32_t n = 0;
  for (uintptr_t v = 1; v < (1u << 16); ++v)
    if (GetObjectType(reinterpret_cast<HGDIOBJ>(v)) != 0) ++n;
  return n;
}

// Wine's USER handles are even values in the low range, also taken by their
// low word; those of other processes are left out.
uint32_t ProbedUserObjects() {
  uint32_t n = 0;
  const DWORD self = GetCurrentProcessId();
  for (uintptr_t v = 2; v < (1u << 16); v += 2) {
    const auto w = reinterpret_cast<HWND>(v);
    // IsWindow is also true for other processes' windows, so the owner is checked before counting.
    if (IsWindow(w)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid == self) ++n;
    } else if (IsMenu(reinterpret_cast<HMENU>(v))) {
      ++n;
    }
  }
  return n;
}

// The LPARAM carries the address of the caller's counter. Returning FALSE would end the
// enumeration early.
BOOL CALLBACK CountChild(HWND, LPARAM n) {
  ++*reinterpret_cast<uint32_t*>(n);
  return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND w, LPARAM n) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  // TRUE here skips a foreign window and goes on to the next.
  if (pid != GetCurrentProcessId()) return TRUE;
  ++*reinterpret_cast<uint32_t*>(n);
  // EnumChildWindows descends into children of children by itself, so CountChild must not
  // enumerate again or windows would count twice.
  EnumChildWindows(w, CountChild, n);
  return TRUE;
}

}  // namespace

uint64_t CommittedPrivateBytes() {
  uint64_t bytes = 0;
  MEMORY_BASIC_INFORMATION m{};
  // Starts at address 0 and steps from region to region; past the end of the user address space
  // VirtualQuery returns 0, which ends the loop.
  for (const char* p = nullptr; VirtualQuery(p, &m, sizeof m) == sizeof m;
       p = static_cast<const char*>(m.BaseAddress) + m.RegionSize) {
    // Reserved and free ranges are left out, as are mapped files and loaded images.
    if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE) bytes += m.RegionSize;
    // A region of size 0 would leave the address where it is and loop forever.
    if (m.RegionSize == 0) break;
  }
  return bytes;
}

ProcessCounters ReadProcessCounters() {
  ProcessCounters c;
  c.handles = ProbedHandles();
  c.gdi = ProbedGdiObjects();
  c.user = ProbedUserObjects();
  c.privateBytes = CommittedPrivateBytes();
  c.threads = ThreadsOfThisProcess();
  // The callbacks only add to the field, so it must start at 0 and be a uint32_t, the type they
  // cast to.
  EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&c.windows));
  return c;
}

std::string ProcessCounters::Text() const {
  char t[200];
  // The divisor is 1024 x 1024: 157286400 bytes print as 150.0 MB.
  std::snprintf(t, sizeof t, "handles %u, GDI %u, USER %u, windows %u, private %.1f MB, threads %u", handles,
                gdi, user, windows, privateBytes / 1048576.0, threads);
  return t;
}

std::string CountersGrown(const ProcessCounters& before, const ProcessCounters& after,
                          const CounterMargins& m) {
  std::string grown;
  auto check = [&](const char* name, uint64_t b, uint64_t a, uint64_t margin) {
    // Adding the margin avoids the wrap that an unsigned `a - b` would give for a counter that
    // fell. With 20 before and a margin of 2, 22 passes and 23 is reported.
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
  check("windows", before.windows, after.windows, m.windows);
  return grown;
}

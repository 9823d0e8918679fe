#include "engine/memory_budget.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "base/range_error.h"

namespace {

// DynArray's own prefix and the shared header in front of element 0.
constexpr uint64_t kArrayHeader = 32;
// What a heap keeps beside a small block, and the page that a large block
// is mapped in.
constexpr uint64_t kHeapSlack = 16;
constexpr uint64_t kPage = 4096;

uint64_t RoundUp(uint64_t n, uint64_t to) {
  return CheckedMul<uint64_t>(CheckedAdd<uint64_t>(n, to - 1) / to, to);
}

// All live runs' arrays together stay within this fraction of the physical
// memory.
constexpr uint64_t kShareDivisor = 4;

std::atomic<MemoryCeilingFn> g_ceiling{nullptr};
std::atomic<MemoryFiguresFn> g_figures{nullptr};

// What every live run has taken; the check and the grant are one step, so
// that two runs sizing at once cannot both take the last of the memory.
std::mutex g_ledgerLock;
uint64_t g_granted = 0;

}  // namespace

uint64_t ArrayBytes(int64_t n, uint64_t size) {
  if (n < 0) throw RangeError("negative array length");
  if (n == 0) return 0;  // an empty array is a null variable
  const uint64_t block =
      CheckedAdd<uint64_t>(CheckedMul<uint64_t>(static_cast<uint64_t>(n), size), kArrayHeader);
  return block >= kPage ? RoundUp(block, kPage) : RoundUp(block, 16) + kHeapSlack;
}

uint64_t MatrixBytes(int64_t rows, int64_t cols) {
  if (rows < 0 || cols < 0) throw RangeError("negative matrix size");
  return CheckedAdd<uint64_t>(
      ArrayBytes(rows, sizeof(double*)),
      CheckedMul<uint64_t>(static_cast<uint64_t>(rows), ArrayBytes(cols, sizeof(double))));
}

MemoryFigures ReportedMemory() {
  if (const MemoryFiguresFn figures = g_figures.load()) return figures();
  MemoryFigures f;
  MEMORYSTATUSEX m{};
  m.dwLength = sizeof m;
  // The query cannot fail with a proper length; were it to, the allocation's
  // own failure is left to decide.
  if (GlobalMemoryStatusEx(&m)) {
    f.totalPhys = m.ullTotalPhys;
    f.availPhys = m.ullAvailPhys;
    f.availCommit = m.ullAvailPageFile;
    f.availVirtual = m.ullAvailVirtual;
  }
  return f;
}

namespace {

uint64_t CommitRoom(const MemoryFigures& f) {
  uint64_t room = std::min(f.availCommit, f.availVirtual);
  if (const MemoryCeilingFn ceiling = g_ceiling.load()) room = std::min(room, ceiling());
  return room;
}

uint64_t ShareOf(const MemoryFigures& f) { return f.totalPhys / kShareDivisor; }

}  // namespace

uint64_t AvailableMemory() { return CommitRoom(ReportedMemory()); }

uint64_t MachineShare() { return ShareOf(ReportedMemory()); }

void SetMemoryCeilingForTests(MemoryCeilingFn ceiling) { g_ceiling.store(ceiling); }

void SetMemoryFiguresForTests(MemoryFiguresFn figures) { g_figures.store(figures); }

MemoryBudget::~MemoryBudget() {
  std::lock_guard<std::mutex> hold(g_ledgerLock);
  g_granted -= taken_;
}

bool MemoryBudget::Take(uint64_t bytes) {
  std::lock_guard<std::mutex> hold(g_ledgerLock);
  const MemoryFigures figures = ReportedMemory();
  const uint64_t now = CommitRoom(figures);
  if (!started_) {
    started_ = true;
    start_ = now;
  }
  // Linux counts only memory that was touched: what this run took since its
  // first question may not show in `now` yet, and the other runs' arrays
  // may not show at all.
  const uint64_t others = g_granted - taken_;
  uint64_t room = std::min(start_ - std::min(start_, taken_), now);
  room -= std::min(room, others);
  if (bytes > room) return false;
  const uint64_t share = ShareOf(figures);
  if (g_granted > share || bytes > share - g_granted) return false;
  taken_ += bytes;
  g_granted += bytes;
  return true;
}

// How much memory a run's solver arrays may take. Windows refuses at once a
// commit that the system cannot back; under Wine, Linux grants untouched
// memory without counting it and kills the whole process (host included)
// once it is touched beyond what it can back. So every group of arrays is
// weighed against what the platform reports before it is allocated.
//
// The rule: a group is refused when it cannot be committed (beyond the
// commit still available or the free address space, less what the live
// runs took and the platform may not show yet), or when the arrays of all
// live runs would pass a quarter of the physical memory. Free physical
// memory is not asked: it is routinely low on a busy machine whose commit
// is far from its limit, and a run that fits the commit pages, not fails.
#pragma once

#include <cstdint>

// Bytes that a DynArray of `n` elements of `size` bytes takes from the heap,
// header and heap bookkeeping included. A negative count or a byte count
// beyond 64 bits is a RangeError.
uint64_t ArrayBytes(int64_t n, uint64_t size);
// The same for a DynMatrix of doubles: its row table and every row.
uint64_t MatrixBytes(int64_t rows, int64_t cols);

// What the platform reports of its memory, in bytes.
struct MemoryFigures {
  uint64_t totalPhys = UINT64_MAX;
  uint64_t availPhys = UINT64_MAX;
  uint64_t availCommit = UINT64_MAX;  // the commit limit less what is committed
  uint64_t availVirtual = UINT64_MAX;
};

// [any thread] The platform's figures, or a test's in their place. A query
// that fails leaves every figure unbounded: the allocation's own failure
// then decides.
MemoryFigures ReportedMemory();

// [any thread] Memory that can still be committed (the commit available or
// the free address space, whichever is less), never above the ceiling that
// a test may have set.
uint64_t AvailableMemory();

// [any thread] The most that the arrays of all live runs may hold together:
// a quarter of the physical memory, so that a run's dense matrices, which
// the math kernel reads through, leave the host, the kernel's own work and
// the user's other programs in memory.
uint64_t MachineShare();

// [tests] A function that can only lower what AvailableMemory reports,
// asked once per group that set-up weighs; null lifts it.
using MemoryCeilingFn = uint64_t (*)();
void SetMemoryCeilingForTests(MemoryCeilingFn ceiling);

// [tests] Figures that stand for the platform's, as a machine of another
// size or load would report them; null gives the platform back.
using MemoryFiguresFn = MemoryFigures (*)();
void SetMemoryFiguresForTests(MemoryFiguresFn figures);

// What one run took of the machine's memory. It lives as long as the run's
// arrays and gives its share back with them, so that runs held at the same
// time count each other's arrays even before Linux does (untouched memory).
class MemoryBudget {
 public:
  MemoryBudget() = default;
  MemoryBudget(const MemoryBudget&) = delete;
  MemoryBudget& operator=(const MemoryBudget&) = delete;
  ~MemoryBudget();

  // [measuring thread] True, and counted, when `bytes` more fit: within what
  // could be committed at this run's first question less what the run has
  // taken since, within what can be committed now, beside what the other
  // live runs have taken, and with all of it within the machine's share.
  bool Take(uint64_t bytes);
  uint64_t Taken() const { return taken_; }

 private:
  bool started_ = false;
  uint64_t start_ = 0;
  uint64_t taken_ = 0;
};

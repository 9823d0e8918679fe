// How much memory a run's solver arrays may take. Windows refuses at once a
// commit that the system cannot back; under Wine, Linux grants untouched
// memory without counting it and kills the whole process (host included)
// once it is touched beyond what it can back. So every group of arrays is
// weighed against what the platform reports before it is allocated.
#pragma once

#include <cstdint>

// Bytes that a DynArray of `n` elements of `size` bytes takes from the heap,
// header and heap bookkeeping included. A negative count or a byte count
// beyond 64 bits is a RangeError.
uint64_t ArrayBytes(int64_t n, uint64_t size);
// The same for a DynMatrix of doubles: its row table and every row.
uint64_t MatrixBytes(int64_t rows, int64_t cols);

// [any thread] Memory the platform reports as available (physical memory,
// commit and address space, whichever is least), less a reserve kept back
// for the host and the math kernel's own work, and never above the ceiling
// that a test may have set.
uint64_t AvailableMemory();

// [tests] A function that can only lower what AvailableMemory reports,
// asked once per group that set-up weighs; null lifts it.
using MemoryCeilingFn = uint64_t (*)();
void SetMemoryCeilingForTests(MemoryCeilingFn ceiling);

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
  // was available at this run's first question less what the run has taken
  // since, within what is available now, and beside what the other live
  // runs have taken.
  bool Take(uint64_t bytes);
  uint64_t Taken() const { return taken_; }

 private:
  bool started_ = false;
  uint64_t start_ = 0;
  uint64_t taken_ = 0;
};

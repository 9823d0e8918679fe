// The kernel's own account of its time, for the benchmarks: one entry per
// sub-step, written at the last branch's operation 6, with the clock and
// what the kernel had spent by then. Read through the export KernelLedger.
#pragma once

#include <cstdint>

namespace ref {

struct LedgerEntry {
  double wall = 0;         // seconds on the performance counter
  double kernel = 0;       // seconds inside Newton, CalCirLin and FuncCompo so far
  double newton = 0;       // of which inside Newton
  int64_t newtonCalls = 0;
  int64_t factorisations = 0;
  int64_t internalSteps = 0;
};
static_assert(sizeof(LedgerEntry) == 48);

// Entries the kernel keeps at most; the later ones are not written.
inline constexpr int32_t kLedgerMax = 1 << 16;

// KernelLedger(entries, capacity): copies up to capacity entries (the oldest
// first) and returns how many the kernel holds; a null array clears them.
using KernelLedgerFn = int32_t (*)(LedgerEntry* entries, int32_t capacity);

}  // namespace ref

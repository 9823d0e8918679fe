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

// KernelStateError(A, Vm, branch, &error): the error estimate of a branch's
// state after the last solved sub-step of the run known by its A and Vm;
// false when there is none. What the probe of the host reads beside each
// reading.
using KernelStateErrorFn = bool (*)(const void* a, const void* vm, int32_t branch, double* error);

}  // namespace ref

/*
 * Holds two process-wide tables of eight slots: run memos, where the one looked up longest ago
 * gives way, and incidence matrices, replaced in turn. IncidenceOf hands a kept matrix back only
 * after comparing it with the live one. Returned pointers lead into the tables, so a later call
 * may overwrite what they show.
 */
#include "sim/kernel/run_memo.h"

#include <array>
#include <utility>

#include "base/range_error.h"
#include "module/dyn_array_header.h"

namespace ref {

namespace {

// Several thermometers take turns in the kernel; each run's system stays
// while it is among the last few that called.
constexpr size_t kRuns = 8;

struct Slot {
  RunKey key;
  RunMemo memo;
  // 0 marks a free slot; otherwise the tick of its last lookup by full key.
  uint64_t used = 0;
};

std::array<Slot, kRuns>& Slots() {
  static std::array<Slot, kRuns> slots;
  return slots;
}
uint64_t tick = 0;

struct KeptIncidence {
  const void* a = nullptr;
  BranchGraph g;
};

std::array<KeptIncidence, kRuns>& Incidences() {
  static std::array<KeptIncidence, kRuns> read;
  return read;
}
size_t nextIncidence = 0;

}  // namespace

void KeepIncidence(const void* a, BranchGraph g) {
  for (KeptIncidence& r : Incidences())
    if (r.a == a) {
      r.g = std::move(g);
      return;
    }
  // The ninth distinct A overwrites the first.
  KeptIncidence& slot = Incidences()[nextIncidence++ % kRuns];
  slot.a = a;
  slot.g = std::move(g);
}

const BranchGraph* IncidenceOf(PTA a, int32_t branches, int32_t nodes) {
  if (!a) return nullptr;
  for (const KeptIncidence& r : Incidences()) {
    if (r.a != a) continue;
    const BranchGraph& g = r.g;
    if (g.nodes != nodes || static_cast<int32_t>(g.from.size()) != branches ||
        DynLength(*a) < branches)
      return nullptr;
    // The row pointer and length are compared first, so that the stored node indices stay within
    // the row they read.
    for (int32_t k = 0; k < branches; ++k) {
      const double* row = (*a)[k];
      if (row != g.rows[k] || DynLength(row) != nodes || row[g.from[k]] != -1.0 || row[g.to[k]] != 1.0)
        return nullptr;
    }
    return &g;
  }
  return nullptr;
}

std::mutex& KernelLock() {
  static std::mutex m;
  return m;
}

RunKey KeyOf(const TBlockPar& b) { return {b.A, b.Vm, CheckedAdd<int32_t>(b.j, 1)}; }

RunMemo* FindMemo(const RunKey& key) {
  for (Slot& s : Slots())
    if (s.used && s.key == key) {
      s.used = ++tick;
      return &s.memo;
    }
  return nullptr;
}

// Leaves the slot's tick alone, so this lookup does not delay its replacement.
RunMemo* FindMemoOn(const void* a, const void* vm) {
  for (Slot& s : Slots())
    if (s.used && s.key.a == a && s.key.vm == vm) return &s.memo;
  return nullptr;
}

void ForgetRunsOn(const void* a) {
  for (Slot& s : Slots())
    if (s.used && s.key.a == a) s = Slot{};
}

RunMemo& MemoOf(const RunKey& key) {
  if (RunMemo* m = FindMemo(key)) return *m;
  Slot* target = &Slots()[0];
  // Free slots go first: with ticks 5, 0 and 3 the second is taken.
  for (Slot& s : Slots())
    if (s.used < target->used) target = &s;
  target->key = key;
  target->memo = RunMemo{};
  target->used = ++tick;
  return target->memo;
}

}  // namespace ref

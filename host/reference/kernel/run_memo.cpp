/*
 * Keeps a small fixed table of memos, looked up by key and replaced by least recent use. The
 * functions do not take KernelLock themselves, and what they return points into the table, so a
 * later MemoOf for another key may overwrite it.
 */
#include "host/reference/kernel/run_memo.h"

#include <array>

#include "base/range_error.h"

namespace ref {

namespace {

// Several thermometers take turns in the kernel; each run's system stays
// while it is among the last few that called.
constexpr size_t kRuns = 8;

struct Slot {
  RunKey key;
  RunMemo memo;
  uint64_t used = 0;
};

std::array<Slot, kRuns>& Slots() {
  static std::array<Slot, kRuns> slots;
  return slots;
}
uint64_t tick = 0;

}  // namespace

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

// Ignores the branch count and leaves the slot's age unchanged.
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
  // Free slots have `used` 0, below any tick given out, so they are taken before the oldest run is
  // dropped.
  for (Slot& s : Slots())
    if (s.used < target->used) target = &s;
  target->key = key;
  target->memo = RunMemo{};
  target->used = ++tick;
  return target->memo;
}

}  // namespace ref

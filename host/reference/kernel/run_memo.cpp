#include "host/reference/kernel/run_memo.h"

#include <array>
#include <mutex>

#include "base/range_error.h"

namespace ref {

namespace {

// Several thermometers take turns in the kernel; a few runs are enough.
constexpr size_t kRuns = 16;

struct Slot {
  RunKey key;
  RunMemo memo;
  uint64_t used = 0;
};

std::mutex memoLock;
std::array<Slot, kRuns> slots;
uint64_t tick = 0;

}  // namespace

RunKey KeyOf(const TBlockPar& b) { return {b.A, b.Vm, CheckedAdd<int32_t>(b.j, 1)}; }

RunMemo Recall(const RunKey& key) {
  std::lock_guard<std::mutex> hold(memoLock);
  for (Slot& s : slots)
    if (s.used && s.key == key) {
      s.used = ++tick;
      return s.memo;
    }
  return {};
}

void Remember(const RunKey& key, const RunMemo& memo) {
  std::lock_guard<std::mutex> hold(memoLock);
  Slot* target = &slots[0];
  for (Slot& s : slots) {
    if (s.used && s.key == key) {
      target = &s;
      break;
    }
    if (s.used < target->used) target = &s;
  }
  *target = {key, memo, ++tick};
}

}  // namespace ref

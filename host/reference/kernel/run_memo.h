// What the kernel remembers of a run between its calls: the internal step
// the last sub-step proposed, and a sub-step it could not solve, so that the
// engine's further calls for that sub-step are answered at once. A run is
// known by the arrays it hands over; nothing here changes a result, only
// where the search for a step starts.
#pragma once

#include <cstdint>

#include "module/engine_records.h"

namespace ref {

struct RunKey {
  const void* a = nullptr;   // the block's A: the address of the run's TA
  const void* vm = nullptr;  // the run's Vm
  int32_t branches = 0;
  bool operator==(const RunKey&) const = default;
};

struct RunMemo {
  double end = -1;     // where the last solved sub-step ended
  double hint = 0;     // the internal step it proposed
  double failedStart = -1, failedSpan = -1;  // the last sub-step that failed
};

RunKey KeyOf(const TBlockPar& b);
// The memo of this run; an empty one when the run is new or was forgotten.
RunMemo Recall(const RunKey& key);
void Remember(const RunKey& key, const RunMemo& memo);

}  // namespace ref

// The arrays of the last accepted display step: saved when a Newton display
// step is accepted, put back when it is computed again with more sub-steps.
#include <cstring>

#include "base/range_error.h"
#include "engine/loop/loop_steps.h"

namespace time_loop {
namespace {

// Elements 0 to n - 1 of `from` into `to`, both checked to hold them.
void CopyFront(DynArray<double>& to, const DynArray<double>& from, int64_t n) {
  if (n < 0 || n > to.Length() || n > from.Length()) throw RangeError("saved arrays too short");
  if (n > 0) std::memcpy(to.Data(), from.Data(), static_cast<size_t>(n) * sizeof(double));
}

int64_t SchematicCount(const RunState& run) {
  return static_cast<int64_t>(run.Var().INbrComposant) + 1;
}

}  // namespace

void SaveStep(RunState& run) {
  const int64_t b = run.Branches;
  CopyFront(run.TVp, run.TV, b);
  CopyFront(run.VTp, run.TP, b);
  CopyFront(run.AV, run.Ai, b);
  CopyFront(run.VTp2, run.TP2, SchematicCount(run));
}

void RestoreStep(RunState& run) {
  const int64_t b = run.Branches;
  CopyFront(run.TV, run.TVp, b);
  CopyFront(run.TP, run.VTp, b);
  CopyFront(run.Ai, run.AV, b);
  CopyFront(run.TP2, run.VTp2, SchematicCount(run));
}

}  // namespace time_loop

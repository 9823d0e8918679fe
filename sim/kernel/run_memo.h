// What the kernel keeps of a run between its calls: the run's sparse system
// (its pattern and symbolic analysis, made once), the internal step the last
// sub-step proposed, a sub-step it could not solve, so that the engine's
// further calls for that sub-step are answered at once, and why it refuses
// the run, if it does. A run is known by the arrays it hands over, which a
// later run may hand over again: a run's set-up (CycMat) drops the memos on
// its A. Every export holds KernelLock() while it reads or changes a memo.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "module/engine_records.h"
#include "sim/kernel/loop_matrix.h"
#include "sim/kernel/sparse_system.h"

namespace ref {

struct RunKey {
  const void* a = nullptr;   // the block's A: the address of the run's TA
  const void* vm = nullptr;  // the run's Vm
  int32_t branches = 0;
  bool operator==(const RunKey&) const = default;
};

struct RunMemo {
  std::unique_ptr<SparseSystem> system;
  std::wstring refusal;  // told at operation 5 when the kernel cannot take the run
  double end = -1;       // where the last solved sub-step ended
  double hint = 0;       // the internal step it proposed
  double failedStart = -1, failedSpan = -1;  // the last sub-step that failed
  // Per branch, the error estimate of its state at `end`, from the errors
  // its steps made, signed and as sizes (carried to `end`), and the Newton
  // share; and where those stood at the start of that sub-step, for the
  // engine's call again on it.
  std::vector<double> error, carried, sizes, newton, carriedBefore, sizesBefore, newtonBefore;
  double errorStart = -1;
};

std::mutex& KernelLock();
RunKey KeyOf(const TBlockPar& b);
// The memo of this run, a fresh one when the run is new (the one used
// longest ago makes room for it).
RunMemo& MemoOf(const RunKey& key);
// The memo of this run, or null.
RunMemo* FindMemo(const RunKey& key);
// The memo of the run with these A and Vm, whatever its branch count, or null.
RunMemo* FindMemoOn(const void* a, const void* vm);
// The incidence matrix as CycMat read it, kept for the run's sparse system:
// the last one read per A, the one CycMat set up most recently.
void KeepIncidence(const void* a, BranchGraph g);
// What CycMat read of this A, when it still is what A holds (the same sizes,
// rows and end entries), or null.
const BranchGraph* IncidenceOf(PTA a, int32_t branches, int32_t nodes);
// Drops the memos of every run whose block carries this A.
void ForgetRunsOn(const void* a);

}  // namespace ref

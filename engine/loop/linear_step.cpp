// A display step solved linearly: one CalCirLin call, no sub-steps, no
// FuncCompo pass, nothing saved or restored.
#include <algorithm>

#include "engine/kernel_entries.h"
#include "engine/loop/kernel_lock.h"
#include "engine/loop/loop_steps.h"

namespace time_loop {
namespace {

void Zero(DynArray<double>& a) {
  if (a.Length() > 0) std::fill(a.Data(), a.Data() + a.Length(), 0.0);
}

}  // namespace

PhaseEnd LinearStep(RunState& run, RunPort& port) {
  port.SafePoint();
  FillBlockForLinear(run, port);
  {
    KernelLock lock(run.hMutex);
    if (!lock.Held()) return LockFailed(run, port);
    const auto calCirLin = LookUpKernelEntry<CalCirLinFn>("CalCirLin");
    if (!calCirLin) {
      // The one line sent while the lock is held; it is released after it.
      port.ReportMissingKernelEntry(KernelEntry::CalCirLin);
      return PhaseEnd::kQuietly;
    }
    if (calCirLin(&run.BlkPar, -1, 0.0) == 0) run.BlkPar.Err = false;
  }
  if (run.BlkPar.Err) {
    // Vm and Am are the block's views of TV and AV.
    Zero(run.TV);
    Zero(run.AV);
  }
  for (int64_t b = 0; b < run.Branches; ++b) run.Ai[b] = run.AV[b];
  return PhaseEnd::kGoOn;
}

}  // namespace time_loop

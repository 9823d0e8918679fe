// A display step solved by Newton iteration in iB sub-steps. A sub-step that
// does not converge starts the whole display step again, from the arrays of
// the last accepted one, with twice as many sub-steps.
#include "base/checked_round.h"
#include "base/range_error.h"
#include "engine/loop/journal_switch.h"
#include "engine/kernel_entries.h"
#include "engine/loop/kernel_lock.h"
#include "engine/loop/loop_clock.h"
#include "engine/loop/loop_steps.h"
#include "module/texts.h"

namespace time_loop {
namespace {

constexpr uint16_t kTextPointsReached = 104;

enum class Iteration { kConverged, kNotConverged, kEnded };

// Up to Ni Newton calls, each under the lock; `end` is set when the run ends.
Iteration IterateNewton(RunState& run, RunPort& port, PhaseEnd& end) {
  const int32_t calls = run.Var().Ni;
  for (int64_t n = 1; n <= calls; ++n) {
    // Filled after the safe point: a pause may last while the host changes
    // its parameters.
    port.SafePoint();
    FillBlockForNewton(run, port, static_cast<int32_t>(n));
    {
      KernelLock lock(run.hMutex);
      if (!lock.Held()) {
        end = LockFailed(run, port);
        return Iteration::kEnded;
      }
      const auto newton = LookUpKernelEntry<NewtonFn>("Newton");
      if (!newton) {
        // The one line sent while the lock is held; it is released after it.
        port.ReportMissingKernelEntry(KernelEntry::Newton);
        end = PhaseEnd::kQuietly;
        return Iteration::kEnded;
      }
      if (newton(&run.BlkPar)) run.BlkPar.Err = true;
    }
    if (!run.BlkPar.Err) return Iteration::kConverged;
    if (port.StopRequested()) {
      end = PhaseEnd::kQuietly;
      return Iteration::kEnded;
    }
  }
  // With no call at all the block's Err from before decides.
  return run.BlkPar.Err ? Iteration::kNotConverged : Iteration::kConverged;
}

// The two FuncCompo passes of a converged sub-step.
PhaseEnd RunPasses(RunState& run, RunPort& port) {
  TVarDll& v = run.Var();
  const bool lastSubStep = run.i5 + 1 == v.iB;
  ScopedJournalSwitch journal(v, lastSubStep && run.PtInter, run.PtInter);
  const auto funcCompo = LookUpKernelEntry<FuncCompoFn>("FuncCompo");
  if (!funcCompo) {
    port.ReportMissingKernelEntry(KernelEntry::FuncCompo);
    return PhaseEnd::kQuietly;
  }
  for (const uint16_t op : {uint16_t{5}, uint16_t{6}}) {
    const PhaseEnd end = FuncCompoPass(run, port, op, funcCompo);
    if (end != PhaseEnd::kGoOn) return end;
  }
  return PhaseEnd::kGoOn;
}

}  // namespace

PhaseEnd NewtonStep(RunState& run, RunPort& port) {
  TVarDll& v = run.Var();
  run.i5 = 0;
  for (;;) {
    run.MaxPt = CeilToInt32(Param(v, param::kSubStepMax));
    v.Auto = Param(v, param::kAuto) != 0.0;

    PhaseEnd end = PhaseEnd::kGoOn;
    const Iteration it = IterateNewton(run, port, end);
    if (it == Iteration::kEnded) return end;

    if (it == Iteration::kNotConverged) {
      if (port.StopRequested()) return PhaseEnd::kQuietly;
      v.iB = CheckedMul<int32_t>(v.iB, 2);
      if (v.iB > run.MaxPt) {
        run.s1 = LoadText(kTextPointsReached);
        return PhaseEnd::kWithMessage;
      }
      run.i5 = 0;
      SetSubStepTimes(v);
      RestoreStep(run);
      continue;
    }

    end = RunPasses(run, port);
    if (end != PhaseEnd::kGoOn) return end;
    run.i5 = CheckedAdd<int32_t>(run.i5, 1);
    v.Dxt = FiniteTime(v.Dxt + v.T);
    if (run.i5 != v.iB) continue;
    SaveStep(run);
    return PhaseEnd::kGoOn;
  }
}

}  // namespace time_loop

// The time loop, the last phase of a run: display step after display step
// until the end time, a limit, an error or a stop.
#include "engine/engine_phases.h"
#include "engine/loop/loop_clock.h"
#include "engine/loop/loop_steps.h"
#include "engine/run_parameters.h"
#include "module/host_array.h"

namespace time_loop {

double Param(const TVarDll& record, int index) { return HostAt(record.Parms, index); }

PhaseEnd LockFailed(RunState& run, RunPort& port) {
  if (port.StopRequested()) return PhaseEnd::kQuietly;
  run.s1 = L"! Error wait MathLock";
  return PhaseEnd::kWithMessage;
}

namespace {

void StartDisplayStep(RunState& run) {
  ReadStepParameters(run);
  TVarDll& v = run.Var();
  v.iB = 1;
  v.T = DisplayStepSeconds(v);
}

}  // namespace
}  // namespace time_loop

PhaseEnd RunTimeLoop(RunState& run, RunPort& port) {
  using namespace time_loop;
  for (;;) {
    StartDisplayStep(run);
    const bool linear = Param(run.Var(), param::kSolver) == 2.0;
    PhaseEnd end = linear ? LinearStep(run, port) : NewtonStep(run, port);
    if (end != PhaseEnd::kGoOn) return end;
    end = ShowDisplayStep(run, port);
    if (end != PhaseEnd::kGoOn) return end;
  }
}

#include "engine/run_parameters.h"

#include "base/checked_round.h"
#include "module/host_array.h"

void ReadStepParameters(RunState& run) {
  TVarDll& v = run.Var();
  v.VTa = HostAt(v.Parms, param::kAmbient);
  v.Ni = CeilToInt32(HostAt(v.Parms, param::kNewtonMax));
  // NaN compares unequal to everything: a switch that is no number is off.
  v.ActivJournal = HostAt(v.Parms, param::kJournal) == 1.0;
  run.PtInter = v.ActivJournal;
}

void ReadStartParameters(RunState& run) {
  TVarDll& v = run.Var();
  v.Dt = HostAt(v.Parms, param::kDisplaySpan);
  ReadStepParameters(run);
}

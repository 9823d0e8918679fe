// The run parameters taken from the host's parameter block at the start of a
// run.
#include "base/checked_round.h"
#include "instrument/reduction_steps.h"
#include "plugin/host_array.h"

void ReadStartParameters(RunState& run) {
  TVarDll& v = run.Var();
  v.VTa = HostAt(v.Parms, param::kAmbient);
  v.Dt = HostAt(v.Parms, param::kDisplaySpan);
  v.Ni = CeilToInt32(HostAt(v.Parms, param::kNewtonMax));
  // NaN compares unequal to everything: a switch that is no number is off.
  v.ActivJournal = HostAt(v.Parms, param::kJournal) == 1.0;
  run.PtInter = v.ActivJournal;
}

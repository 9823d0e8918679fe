// What the kernel finds in BlkPar at each Newton and CalCirLin call. The array
// references (A, C, Par, Par2, Vm, Vj, Am, Aj, TAdr, Gest) stay as set-up and
// numbering left them.
#include "base/range_error.h"
#include "engine/loop/loop_steps.h"
#include "module/module_state.h"

namespace time_loop {
namespace {

void FillCommon(RunState& run, RunPort& port) {
  const TVarDll& v = run.Var();
  TBlockPar& b = run.BlkPar;
  b.VPci = Param(v, param::kPrecision);
  b.j = CheckedAdd<int32_t>(run.Branches, -1);
  b.l = v.l;
  b.JNbrComposant = v.JNbrComposant;
  b.iB = v.iB;
  b.T = v.T;
  b.Dxt = v.Dxt;
  b.VTa = v.VTa;
  b.NumLg = module::LangNum();
  b.Pa = v.PA;
  b.PR = run.PR.Var();
  b.PD = v.PD;
  b.Parms = v.Parms;
  b.Termine = port.StopFlag();
}

}  // namespace

void FillBlockForNewton(RunState& run, RunPort& port, int32_t n) {
  FillCommon(run, port);
  run.BlkPar.Err = false;
  run.BlkPar.Ni = n;
  run.BlkPar.Auto = run.Var().Auto;
}

void FillBlockForLinear(RunState& run, RunPort& port) {
  FillCommon(run, port);
  // Err stays true unless CalCirLin reports success; Ni is left as it was.
  run.BlkPar.Err = true;
  run.BlkPar.Auto = false;
}

}  // namespace time_loop

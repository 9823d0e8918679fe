/*
 * Builds in memory the state that SetUpSolver works on, so that set-up can run without the phases
 * before it. The constructor fills the record, makes the RunState from it and the port from the
 * RunState, then writes one PR and one Gest entry per element. UseKernel is a separate step that
 * must come before set-up, since it decides which kernel module is reached.
 */
#include "tests/engine/setup/setup_fixture.h"

#include <type_traits>

extern "C" __declspec(dllexport) bool CalCompo(uint16_t, PTAc*, PTRc*, uint16_t, TabDll*, int32_t,
                                               TI*, TI*, double*, TI*, int32_t, TI*, TI*, double,
                                               double, double, bool, wchar_t*, int32_t, TA*,
                                               int16_t*, PTPa*, int32_t) {
  return false;
}
static_assert(std::is_same_v<decltype(&CalCompo), TCalCompo>);

TCalCompo OwnCalCompo() { return &CalCompo; }

NumberedRun::NumberedRun(const std::vector<Reduced>& elements, int32_t l)
    : record(std::make_shared<TVarDll>()) {
  table.Add(L"own.exe", GetModuleHandleW(nullptr), kKindA);
  table.Add(L"own.exe", GetModuleHandleW(nullptr), kKindB);
  TVarDll& v = *record;
  v.PD = table.Var();
  v.l = l;
  v.INbrComposant = 3;
  // The highest index, not the count: four elements give 3.
  v.JNbrComposant = static_cast<uint16_t>(elements.size() - 1);
  v.Dt = 3.0;
  v.VTa = 21.5;
  run = std::make_unique<RunState>(record);
  port = std::make_unique<RecordingPort>(*run);
  RunState& r = *run;
  r.PR.SetLength(static_cast<int64_t>(elements.size()));
  r.Gest.SetLength(static_cast<int64_t>(elements.size()));
  int16_t last = -1;
  for (size_t i = 0; i < elements.size(); ++i) {
    const Reduced& e = elements[i];
    RComposant& p = r.PR[static_cast<int64_t>(i)];
    p.RComposant = e.kind;
    p.RNbBorn = 2;
    p.AffiCompo = static_cast<int32_t>(i);
    // Branch numbers follow list order without gaps: branch, non-branch, branch gives 0,
    // kNotBranch, 1, and Branches becomes 2.
    p.Indice = e.branch ? ++last : kNotBranch;
    TGest& g = r.Gest[static_cast<int64_t>(i)];
    g.Circuit = 1;
    g.Sommet[0] = e.s0;
    g.Sommet[1] = e.s1;
    g.ZeroPot = !e.branch;
  }
  r.Branches = last + 1;
}

KernelModule* UseKernel(const wchar_t* file, const KernelScript& script) {
  if (!file) {
    module::SetKernelLib(nullptr);
    return nullptr;
  }
  KernelModule& k = LoadedKernel(file);
  EXPECT_TRUE(k.Ok()) << k.Error();
  EXPECT_TRUE(k.Script(script));
  module::SetKernelLib(k.Handle());
  return &k;
}

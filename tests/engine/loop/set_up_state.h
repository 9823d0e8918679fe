// The run's state as reduction, numbering and solver set-up leave it when the
// time loop begins: arrays sized, block references set, the lock's handle in
// hMutex, Dxt and Dxt2 one display step after 0.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/run_state.h"
#include "module/host_array.h"
#include "tests/support/block_arrays.h"

struct LoopShape {
  // One entry per reduced component: true for a branch, false for one that
  // is not (ZeroPot). Non-branches between branches keep c and b apart.
  std::vector<bool> branch = {false, true, true, false, true};
  // Kind code of each reduced component; 1001 where the list is short.
  std::vector<uint32_t> kinds;
  int32_t l = 2;                 // highest node number
  uint16_t INbrComposant = 3;    // last schematic index
  uint16_t IPosDroit = 2;        // the thermometer
};

// `n` branches and nothing else, on a schematic of `schematic` components.
inline LoopShape BranchesOnly(int n, uint16_t schematic, uint16_t thermometer) {
  LoopShape s;
  s.branch.assign(static_cast<size_t>(n), true);
  s.l = 1;
  s.INbrComposant = static_cast<uint16_t>(schematic - 1);
  s.IPosDroit = thermometer;
  return s;
}

// Reads Dt, VTa and the journal switch from the record's parameter block, as
// reduction does at the start of a run.
inline void SizeAsSetUp(RunState& run, const LoopShape& s, HANDLE mutex) {
  TVarDll& v = run.Var();
  v.Dt = HostAt(v.Parms, param::kDisplaySpan);
  v.VTa = HostAt(v.Parms, param::kAmbient);
  v.ActivJournal = HostAt(v.Parms, param::kJournal) == 1.0;
  run.PtInter = v.ActivJournal;
  v.INbrComposant = s.INbrComposant;
  v.IPosDroit = s.IPosDroit;
  v.l = s.l;
  const auto n = static_cast<int64_t>(s.branch.size());
  v.JNbrComposant = static_cast<uint16_t>(n - 1);
  // Every array is new for a run: zero-filled, whatever a state held before.
  for (auto* a : {&run.TV, &run.TVj, &run.AV, &run.AVj, &run.TX, &run.TVp, &run.Ai, &run.TP,
                  &run.VTp, &run.TP2, &run.VTp2})
    a->SetLength(0);
  run.PR.SetLength(0);
  run.Gest.SetLength(0);
  run.TAdr.SetLength(0);
  run.PR.SetLength(n);
  run.Gest.SetLength(n);
  int16_t b = 0;
  for (int64_t c = 0; c < n; ++c) {
    run.PR[c].RComposant = c < static_cast<int64_t>(s.kinds.size()) ? s.kinds[c] : 1001;
    run.PR[c].RNbBorn = 2;
    run.PR[c].Indice = s.branch[c] ? b++ : kNotBranch;
    run.Gest[c].Circuit = 1;
    run.Gest[c].ZeroPot = !s.branch[c];
    run.Gest[c].Sommet[0] = 0;
    run.Gest[c].Sommet[1] = 1;
  }
  const int32_t B = b;
  run.Branches = B;
  run.TA.SetSize(B, s.l + 1);
  run.TAdr.SetLength(B);
  run.TC.SetSize(B, std::max(B - s.l, 0));
  for (auto* a : {&run.TV, &run.TVj, &run.AV, &run.AVj, &run.TX, &run.TVp, &run.Ai, &run.TP,
                  &run.VTp})
    a->SetLength(B);
  run.TP2.SetLength(s.INbrComposant + 1);
  run.VTp2.SetLength(s.INbrComposant + 1);
  for (int64_t i = 0; i <= s.INbrComposant; ++i) run.TP2[i] = run.VTp2[i] = v.VTa;

  LendArrays(run.BlkPar, {.A = run.TA.Var(),
                          .C = run.TC.Var(),
                          .Par = run.TP.Data(),
                          .Par2 = run.TP2.Data(),
                          .Vm = run.TV.Data(),
                          .Vj = run.TVj.Data(),
                          .Am = run.AV.Data(),
                          .Aj = run.AVj.Data(),
                          .TAdr = run.TAdr.Data(),
                          .Gest = run.Gest.Data()});
  v.Dxt = v.Dt / param::kDisplayStepsPerSpan;
  v.Dxt2 = v.Dxt;
  run.hMutex = mutex;
}

// The part every reference component module shares: RInCompo and
// InitParCompo (one reduced component per schematic component, its values
// copied from ADonDll into RDonne) and CalCompo, which checks what the kernel
// hands over and calls the kind's own functions below. Each module's own
// source file defines kThisKind and those functions.
#pragma once

#include <cstdint>

#include "sim/branch_law.h"
#include "sim/source_wave.h"
#include "module/engine_records.h"

namespace ref {

struct KindInfo {
  uint32_t kind;
  uint16_t pins;      // 1 or 2
  uint16_t number;    // RNumCompo of the reduced component (0: a ground point)
  bool dependent;     // names the component it depends on in ADonne text 1
  bool timed = false;  // a source: its ADonDll may carry a wave (source_wave.h)
};
extern const KindInfo kThisKind;

// One CalCompo call as the kind's functions see it.
struct BranchCall {
  uint16_t op = 0;
  const RComposant* rc = nullptr;
  int32_t c = 0;  // index in PR
  int32_t s = 0;  // schematic index (AffiCompo)
  double v = 0;   // Vm[b]: voltage from pin 0 to pin 1
  double i = 0;   // Ai[b]: current through the branch from pin 0 to pin 1
  double* par = nullptr;  // Par[b], the branch's state of the last accepted sub-step
  TI par2 = nullptr;      // Par2: a temperature per schematic component
  PTRc pr = nullptr;
  PTAc schematic = nullptr;
  double ta = 0, t = 0, dxt = 0;
  double x = 0;  // the state the kernel asks about (operations 1 and 5)
  double values[kValueCount] = {};
  double donDll[kDonDllDoubles] = {};  // the whole of ADonDll, for a timed kind only
  wchar_t* ano = nullptr;
  int32_t anoUnits = 0;

  // The operating point is asked for, rather than a step of length t.
  bool Dc() const { return op == kOpDcLaw || !(t > 0); }
  // Par2 of schematic component k, checked.
  double& Temperature(int64_t k) const;
  // A source's value at the time of the call (Dxt): its wave, or its main
  // value when it has none.
  double SourceValue() const;
};

BranchLaw Law(const BranchCall& call);
// Operation 3: the state as the last accepted sub-step left it.
BranchState State(const BranchCall& call);
// Operation 5: the state becomes call.x, the end of the sub-step; returns Ok.
int16_t Accept(BranchCall& call);
// Operation 6: read out and report; false on failure.
bool Report(BranchCall& call);

}  // namespace ref

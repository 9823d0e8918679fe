// The thermometer probe: two pins across the component it measures, named
// in its ADonne text 1, drawing no current. After every accepted sub-step it
// copies the measured component's temperature into its own Par2 entry and
// tells the reading as one message piece.
#include <cmath>
#include <cstdio>
#include <cwchar>

#include "host/ano_text.h"
#include "sim/components/component_module.h"
#include "sim/kernel/checked_arrays.h"

namespace ref {

const KindInfo kThisKind{kind::kProbe, 2, 1, true};

BranchLaw Law(const BranchCall& call) { return {0, 1, call.i, std::fabs(call.i) + 1e-9}; }

BranchState State(const BranchCall&) { return {}; }
int16_t Accept(BranchCall&) { return kOkNothing; }

bool Report(BranchCall& call) {
  const int32_t link = call.rc->LienCompo;
  if (link == kNoLink || link == kUnresolvedLink) return false;
  const RComposant& measured = At(call.pr, CheckedAdd<int64_t>(call.c, link));
  const double t = call.Temperature(measured.AffiCompo);
  call.Temperature(call.s) = t;
  if (!call.ano || call.anoUnits <= 0 || !call.schematic) return true;
  const AComposant& self = At(call.schematic, call.s);
  wchar_t name[kComponentTextUnits + 1] = {};
  std::wmemcpy(name, self.ADonne[1], kComponentTextUnits);
  wchar_t piece[96];
  std::swprintf(piece, 96, L"%ls %.6f C;", name, t);
  // A full buffer loses the reading, not the run.
  AppendAno(call.ano, static_cast<size_t>(call.anoUnits), piece, 96);
  return true;
}

}  // namespace ref

// Capacitor C, backward Euler over each sub-step; its state (Par) is the
// voltage at the end of the last accepted sub-step, 0 at the start. At the
// operating point it is open.
#include <cmath>

#include "tests/bench/previous_scheme/component_module.h"

namespace ref {

const KindInfo kThisKind{kind::kCapacitor, 2, 1, false};

BranchLaw Law(const BranchCall& call) {
  if (call.Dc()) return {0, 1, call.i, std::fabs(call.i) + 1e-12};
  const double g = call.values[value::kMain] / call.t;
  const double f = call.i - g * (call.v - *call.par);
  return {-g, 1, f, std::fabs(call.i) + std::fabs(g * call.v) + std::fabs(g * *call.par) + 1e-12};
}
// The engine keeps Vm[b] as the new state.
int16_t Accept(BranchCall&) { return kOkKeepVoltage; }
bool Report(BranchCall&) { return true; }

}  // namespace ref

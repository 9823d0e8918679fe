// Capacitor C. Its voltage x is its state, dx/dt = i / C, and its law is
// v = x; Par keeps x as the last accepted sub-step left it (0 at the start).
// At the operating point it is open, and so is a capacitance of 0.
#include <cmath>

#include "sim/components/component_module.h"

namespace ref {

const KindInfo kThisKind{kind::kCapacitor, 2, 1, false};

BranchLaw Law(const BranchCall& call) {
  const double c = call.values[value::kMain];
  if (call.Dc() || !(c > 0)) return {0, 1, call.i, std::fabs(call.i) + 1e-12};
  BranchLaw law{1, 0, call.v - call.x, std::fabs(call.v) + std::fabs(call.x) + 1e-9};
  law.dx = -1;
  law.g = call.i / c;
  law.gi = 1 / c;
  return law;
}

BranchState State(const BranchCall& call) {
  if (!(call.values[value::kMain] > 0)) return {};
  return {true, *call.par, 0, 1e-9};
}

// The engine keeps Vm[b], which the law makes x, as the new state.
int16_t Accept(BranchCall&) { return kOkKeepVoltage; }
bool Report(BranchCall&) { return true; }

}  // namespace ref

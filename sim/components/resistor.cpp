// Self-heating resistor. Its temperature x (Par2 at its schematic index) is
// its state: Cth dx/dt = P - (x - Ta) / Rth with P = v i, and its law is
// v = R(x) i with R = R0 (1 + alpha (x - 20 C)). The kernel integrates the
// state, so the power is taken all along the step, not at one end. Without
// thermal mass (Cth 0) the temperature follows the power at once and is no
// state; without Rth the resistor does not heat.
#include <cmath>

#include "sim/components/component_module.h"

namespace ref {

const KindInfo kThisKind{kind::kResistor, 2, 1, false};

namespace {

double Resistance(const BranchCall& call, double t) {
  return call.values[value::kMain] *
         (1 + call.values[value::kAlpha] * (t - kResistorReferenceC));
}

bool Heats(const BranchCall& call) { return call.values[value::kRth] > 0; }
bool HasMass(const BranchCall& call) { return Heats(call) && call.values[value::kCth] > 0; }

BranchLaw OhmAt(const BranchCall& call, double t) {
  const double r = Resistance(call, t);
  return {1, -r, call.v - r * call.i, std::fabs(call.v) + std::fabs(r * call.i) + 1e-9};
}

}  // namespace

BranchLaw Law(const BranchCall& call) {
  const double r0a = call.values[value::kMain] * call.values[value::kAlpha];
  const double rth = call.values[value::kRth];
  if (call.Dc() || !Heats(call)) return OhmAt(call, call.Temperature(call.s));
  if (!HasMass(call)) {
    // x = Ta + Rth v i inside the law: dR/dv = R0 alpha Rth i, dR/di = R0 alpha Rth v.
    BranchLaw law = OhmAt(call, call.ta + rth * call.v * call.i);
    law.dv -= r0a * rth * call.i * call.i;
    law.di -= r0a * rth * call.v * call.i;
    return law;
  }
  const double cth = call.values[value::kCth];
  BranchLaw law = OhmAt(call, call.x);
  law.dx = -r0a * call.i;
  law.g = (call.v * call.i - (call.x - call.ta) / rth) / cth;
  law.gv = call.i / cth;
  law.gi = call.v / cth;
  law.gx = -1 / (rth * cth);
  return law;
}

BranchState State(const BranchCall& call) {
  if (!HasMass(call)) return {};
  // A thousandth of a millikelvin is below anything a reading shows.
  return {true, call.Temperature(call.s), call.ta, 1e-6};
}

int16_t Accept(BranchCall& call) {
  if (HasMass(call)) call.Temperature(call.s) = call.x;
  else if (Heats(call)) call.Temperature(call.s) = call.ta + call.values[value::kRth] * call.v * call.i;
  return kOkNothing;
}

bool Report(BranchCall&) { return true; }

}  // namespace ref

// Self-heating resistor. Its temperature T (Par2 at its schematic index)
// follows C dT/dt = P - (T - Ta) / Rth, and R = R0 (1 + alpha (T - 20 C)).
// Over a sub-step of length h the power is taken as the mean of the power at
// both ends (Par holds the power at the end of the last accepted sub-step)
// and the equation is integrated exactly for that mean; the law is written
// with the temperature at the end of the step, so Newton solves the heating
// and the circuit together.
#include <cmath>

#include "tests/bench/previous_scheme/component_module.h"

namespace ref {

const KindInfo kThisKind{kind::kResistor, 2, 1, false};

namespace {

struct Heating {
  double tEnd;    // temperature at the end of the step
  double dTdP;    // its derivative by the power at the end of the step
};

Heating HeatOver(const BranchCall& call, double pEnd) {
  const double told = call.Temperature(call.s);
  const double rth = call.values[value::kRth];
  const double cth = call.values[value::kCth];
  if (call.Dc() || !(rth > 0)) return {told, 0};
  // No thermal mass: the temperature follows the power at once.
  const double decay = cth > 0 ? std::exp(-call.t / (rth * cth)) : 0.0;
  const double weight = call.FirstStep() || !(cth > 0) ? 1.0 : 0.5;
  const double pStart = call.FirstStep() ? pEnd : *call.par;
  const double p = weight * pEnd + (1 - weight) * pStart;
  const double tInf = call.ta + rth * p;
  return {tInf + (told - tInf) * decay, rth * (1 - decay) * weight};
}

double Resistance(const BranchCall& call, double t) {
  return call.values[value::kMain] *
         (1 + call.values[value::kAlpha] * (t - kResistorReferenceC));
}

}  // namespace

BranchLaw Law(const BranchCall& call) {
  const Heating h = HeatOver(call, call.v * call.i);
  const double r = Resistance(call, h.tEnd);
  // d R / d P at the end of the step, through the temperature.
  const double drdp = call.values[value::kMain] * call.values[value::kAlpha] * h.dTdP;
  const double f = call.v - r * call.i;
  return {1 - call.i * drdp * call.i, -r - call.i * drdp * call.v, f,
          std::fabs(call.v) + std::fabs(r * call.i) + 1e-9};
}

int16_t Accept(BranchCall& call) {
  const double p = call.v * call.i;
  const Heating h = HeatOver(call, p);
  call.Temperature(call.s) = h.tEnd;
  *call.par = p;
  return kOkNothing;
}

bool Report(BranchCall&) { return true; }

}  // namespace ref

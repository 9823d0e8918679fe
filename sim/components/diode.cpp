// Junction diode from pin 0 (anode) to pin 1 (cathode):
// i = Is (exp(v / (n Vt)) - 1), Vt taken at 27 degrees C.
#include <cmath>

#include "sim/components/component_module.h"

namespace ref {

const KindInfo kThisKind{kind::kDiode, 2, 1, false};

namespace {
constexpr double kBoltzmann = 1.380649e-23;
constexpr double kCharge = 1.602176634e-19;
}  // namespace

BranchLaw Law(const BranchCall& call) {
  const double is = call.values[value::kMain];
  const double n = call.values[value::kAlpha] > 0 ? call.values[value::kAlpha] : 1.0;
  const double nvt = n * kBoltzmann * (kDiodeC + 273.15) / kCharge;
  // Beyond the knee the exponential is evaluated the other way round, as
  // v(i): Newton then cannot overshoot into an overflow. Both forms are the
  // same curve, so the solution does not depend on which one a step used.
  const double vcrit = nvt * std::log(nvt / (std::sqrt(2.0) * is));
  const double icrit = is * std::expm1(vcrit / nvt);
  if (call.i > icrit) {
    const double vi = nvt * std::log1p(call.i / is);
    return {1, -nvt / (is + call.i), call.v - vi, std::fabs(call.v) + std::fabs(vi)};
  }
  const double vx = std::fmin(call.v, vcrit);
  const double id = is * std::expm1(vx / nvt);
  const double gd = is * std::exp(vx / nvt) / nvt;
  const double f = call.i - id - gd * (call.v - vx);
  return {-gd, 1, f, std::fabs(call.i) + std::fabs(id) + is};
}
BranchState State(const BranchCall&) { return {}; }
int16_t Accept(BranchCall&) { return kOkNothing; }
bool Report(BranchCall&) { return true; }

}  // namespace ref

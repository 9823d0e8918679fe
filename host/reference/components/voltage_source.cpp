// DC voltage source E from pin 0 (+) to pin 1 (-).
#include <cmath>

#include "host/reference/components/component_module.h"

namespace ref {

const KindInfo kThisKind{kind::kVoltageSource, 2, 1, false};

BranchLaw Law(const BranchCall& call) {
  const double e = call.values[value::kMain];
  return {1, 0, call.v - e, std::fabs(call.v) + std::fabs(e) + 1e-6};
}
BranchState State(const BranchCall&) { return {}; }
int16_t Accept(BranchCall&) { return kOkNothing; }
bool Report(BranchCall&) { return true; }

}  // namespace ref

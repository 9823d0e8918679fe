// Voltage source E from pin 0 (+) to pin 1 (-): a constant, or a wave in
// time (source_wave.h) taken at the time the kernel asks for.
#include <cmath>

#include "sim/components/component_module.h"

namespace ref {

const KindInfo kThisKind{kind::kVoltageSource, 2, 1, false, true};

BranchLaw Law(const BranchCall& call) {
  const double e = call.SourceValue();
  return {1, 0, call.v - e, std::fabs(call.v) + std::fabs(e) + 1e-6};
}
BranchState State(const BranchCall&) { return {}; }
int16_t Accept(BranchCall&) { return kOkNothing; }
bool Report(BranchCall&) { return true; }

}  // namespace ref

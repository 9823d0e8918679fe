// Current source I through the source from pin 0 to pin 1: a constant, or a
// wave in time (source_wave.h) taken at the time the kernel asks for.
#include <cmath>

#include "sim/components/component_module.h"

namespace ref {

const KindInfo kThisKind{kind::kCurrentSource, 2, 1, false, true};

BranchLaw Law(const BranchCall& call) {
  const double is = call.SourceValue();
  return {0, 1, call.i - is, std::fabs(call.i) + std::fabs(is) + 1e-12};
}
BranchState State(const BranchCall&) { return {}; }
int16_t Accept(BranchCall&) { return kOkNothing; }
bool Report(BranchCall&) { return true; }

}  // namespace ref

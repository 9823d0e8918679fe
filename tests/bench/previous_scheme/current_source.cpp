// DC current source I, flowing through the source from pin 0 to pin 1.
#include <cmath>

#include "tests/bench/previous_scheme/component_module.h"

namespace ref {

const KindInfo kThisKind{kind::kCurrentSource, 2, 1, false};

BranchLaw Law(const BranchCall& call) {
  const double is = call.values[value::kMain];
  return {0, 1, call.i - is, std::fabs(call.i) + std::fabs(is) + 1e-12};
}
int16_t Accept(BranchCall&) { return kOkNothing; }
bool Report(BranchCall&) { return true; }

}  // namespace ref

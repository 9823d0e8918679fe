// The ground point: one pin on node 0. It is never a branch, so its CalCompo
// is only there for completeness.
#include "sim/components/component_module.h"

namespace ref {

const KindInfo kThisKind{kind::kGround, 1, 0, false};

BranchLaw Law(const BranchCall& call) { return {0, 1, call.i, 1}; }
BranchState State(const BranchCall&) { return {}; }
int16_t Accept(BranchCall&) { return kOkNothing; }
bool Report(BranchCall&) { return true; }

}  // namespace ref

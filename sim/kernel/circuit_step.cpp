/*
 * Lets the integration treat one engine block as a set of linearised branches. The constructor
 * checks the block's sizes and maps each branch to its reduced component. The laws are then
 * evaluated at the Vm and Am the block holds, the caller turns them into rows, and Update solves
 * these and moves Vm and Am, ready for the next evaluation. A block that does not fit throws in
 * the constructor; later failures of a module or the solver come back as false.
 */
#include "sim/kernel/circuit_step.h"

#include <cmath>

#include "sim/branch_law.h"
#include "sim/kernel/checked_arrays.h"
#include "module/dyn_array.h"

namespace ref {

// NaN, infinity, zero and negative values give the default; any other value is used as it is,
// however small.
double Tolerance(double vpci) {
  // A tolerance that cannot be met would refine every step to the limit.
  return std::isfinite(vpci) && vpci > 0 ? vpci : kDefaultNewtonTolerance;
}

CircuitStep::CircuitStep(TBlockPar& block, SparseSystem& system) : b_(block), system_(system) {
  // The block holds highest indices, not counts: j = 4 means 5 branches.
  branches_ = CheckedAdd<int32_t>(b_.j, 1);
  if (branches_ != system_.Branches() || CheckedAdd<int32_t>(b_.l, 1) != system_.Nodes())
    throw RangeError("block sizes");
  if (!b_.C || !b_.PR) throw RangeError("null loop matrix or PR in the block");
  // Branch k is the k-th reduced component that is not ZeroPot, the order in
  // which the engine numbered them.
  const int64_t count = DynLength(*b_.PR);
  if (DynLength(b_.Gest) != count) throw RangeError("Gest and PR differ in length");
  reduced_.reserve(branches_);
  // With ZeroPot set only on the second of four components, reduced_ becomes 0, 2, 3, so branch 1
  // calls its module with component 2.
  for (int64_t c = 0; c < count; ++c)
    if (!At(b_.Gest, c).ZeroPot) reduced_.push_back(static_cast<int32_t>(c));
  if (static_cast<int32_t>(reduced_.size()) != branches_) throw RangeError("branch count");
  // Update indexes Vm and Am without a check of its own and relies on this one. Longer arrays are
  // accepted.
  if (DynLength(b_.Vm) < branches_ || DynLength(b_.Am) < branches_ ||
      DynLength(b_.TAdr) < branches_)
    throw RangeError("solver vectors shorter than the branches");
  laws_.resize(branches_);
}

bool CircuitStep::ReadStates(std::vector<BranchState>* states) {
  states->assign(branches_, BranchState{});
  DynArray<double> out(kLawLength);
  for (int32_t k = 0; k < branches_; ++k) {
    TCalCompo entry = At(b_.TAdr, k);
    if (!entry) return false;
    // Cleared for each branch, so that no answer of the previous one can be read as this one's.
    for (int i = 0; i < kLawLength; ++i) out[i] = 0;
    double iq = 0;
    int16_t ok = 0;
    if (entry(kOpState, b_.Pa, b_.PR, b_.NumLg, b_.PD, reduced_[k], &b_.Am, out.Var(), &iq,
              &b_.Vm, k, &b_.Par, &b_.Par2, b_.Dxt, b_.VTa, b_.T, false, nullptr, 0, b_.A, &ok,
              b_.Parms, b_.iB))
      return false;
    BranchState& s = (*states)[k];
    s.has = out[kStateHas] != 0;
    s.x = out[kStateValue];
    s.reference = out[kStateReference];
    s.absolute = std::fabs(out[kStateAbsolute]);
    s.varies = out[kStateVaries] != 0;
    // A branch without a state may leave anything in these three values; they are not tested then.
    if (s.has && !(std::isfinite(s.x) && std::isfinite(s.reference) && std::isfinite(s.absolute)))
      return false;
  }
  return true;
}

// The given time takes the place of Dxt, so a source answers for a moment inside the sub-step,
// while T is passed unchanged and Dc() keeps its meaning.
bool CircuitStep::EvaluateLaws(uint16_t op, const std::vector<double>& x, double time) {
  DynArray<double> law(kLawLength);
  for (int32_t k = 0; k < branches_; ++k) {
    TCalCompo entry = At(b_.TAdr, k);
    if (!entry) return false;
    for (int i = 0; i < kLawLength; ++i) law[i] = 0;
    // Must follow the clearing loop, which covers this slot too. An x shorter than the branches
    // throws here.
    law[kLawState] = x.at(k);
    double iq = 0;
    int16_t ok = 0;
    const bool failed =
        entry(op, b_.Pa, b_.PR, b_.NumLg, b_.PD, reduced_[k], &b_.Am, law.Var(), &iq, &b_.Vm, k,
              &b_.Par, &b_.Par2, time, b_.VTa, b_.T, false, nullptr, 0, b_.A, &ok, b_.Parms,
              b_.iB);
    if (failed) return false;
    // Written before the test below, so after a false return laws_ may mix new laws with those of
    // the evaluation before.
    BranchLaw& l = laws_[k];
    l = {law[kLawDv], law[kLawDi], law[kLawF], law[kLawScale], law[kLawDx],
         law[kLawRate], law[kLawRateDv], law[kLawRateDi], law[kLawRateDx]};
    for (double v : {l.dv, l.di, l.f, l.scale, l.dx, l.g, l.gv, l.gi, l.gx})
      if (!std::isfinite(v)) return false;
  }
  return true;
}

bool CircuitStep::Timing(int32_t k, double t, double* corner, double* longest) {
  if (k < 0 || k >= branches_) return false;
  TCalCompo entry = At(b_.TAdr, k);
  if (!entry) return false;
  DynArray<double> out(kLawLength);
  for (int i = 0; i < kLawLength; ++i) out[i] = 0;
  out[kLawState] = t;
  double iq = 0;
  int16_t ok = 0;
  if (entry(kOpTiming, b_.Pa, b_.PR, b_.NumLg, b_.PD, reduced_[k], &b_.Am, out.Var(), &iq, &b_.Vm,
            k, &b_.Par, &b_.Par2, t, b_.VTa, b_.T, false, nullptr, 0, b_.A, &ok, b_.Parms, b_.iB))
    return false;
  // Corners not after t count as none: at t = 2 a corner of 5 stays 5, while 2 or -1 becomes
  // HUGE_VAL.
  const double c = out[kTimingCorner], l = out[kTimingLongest];
  if (!std::isfinite(c) || !std::isfinite(l)) return false;
  *corner = c > t ? c : HUGE_VAL;
  *longest = l > 0 ? l : 0;
  return true;
}

bool CircuitStep::KirchhoffHolds(double tol) const {
  return system_.KirchhoffHolds(b_.Vm, b_.Am, tol);
}

// Solves for changes, not new values. A voltage source of 5 V standing at 3 V has f = -2; its row
// {1, 0, 2} gives dv = 2, and Vm becomes 5. Nothing is added when the solution fails.
bool CircuitStep::Update(const std::vector<LinearRow>& rows, std::vector<double>* dv,
                         std::vector<double>* di, bool refactor) {
  if (static_cast<int32_t>(rows.size()) != branches_) return false;
  if (!system_.Solve(rows, b_.Vm, b_.Am, dv, di, refactor)) return false;
  for (int32_t k = 0; k < branches_; ++k) {
    b_.Vm[k] += (*dv)[k];
    b_.Am[k] += (*di)[k];
  }
  return true;
}

// Same solution as Update, but the changes are only handed back and not added to Vm and Am.
bool CircuitStep::Changes(const std::vector<LinearRow>& rows, std::vector<double>* dv,
                          std::vector<double>* di, bool refactor) {
  return static_cast<int32_t>(rows.size()) == branches_ &&
         system_.Solve(rows, b_.Vm, b_.Am, dv, di, refactor);
}

}  // namespace ref

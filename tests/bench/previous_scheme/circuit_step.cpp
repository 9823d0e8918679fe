#include "tests/bench/previous_scheme/circuit_step.h"

#include <cmath>

#include "tests/bench/previous_scheme/branch_law.h"
#include "host/reference/kernel/checked_arrays.h"
#include "tests/reference/dense_solve.h"
#include "module/dyn_array.h"

namespace ref {

double Tolerance(double vpci) {
  // A tolerance that cannot be met would refine every step to the limit.
  return std::isfinite(vpci) && vpci > 0 ? vpci : 1e-9;
}

CircuitStep::CircuitStep(TBlockPar& block) : b_(block) {
  branches_ = CheckedAdd<int32_t>(b_.j, 1);
  nodes_ = CheckedAdd<int32_t>(b_.l, 1);
  loops_ = branches_ - b_.l;
  if (branches_ < 1 || b_.l < 0 || loops_ < 0) throw RangeError("block sizes");
  // The system is dense: beyond this size it would not fit a machine's memory.
  if (branches_ > kMaxBranches) throw RangeError("circuit too large for the reference kernel");
  if (!b_.A || !b_.C || !b_.PR) throw RangeError("null matrix or PR in the block");
  a_.assign(branches_, std::vector<double>(nodes_, 0.0));
  c_.assign(branches_, std::vector<double>(loops_, 0.0));
  for (int32_t k = 0; k < branches_; ++k) {
    TI rowA = AtVar(b_.A, k);
    TI rowC = AtVar(b_.C, k);
    if (DynLength(rowA) != nodes_ || DynLength(rowC) != loops_) throw RangeError("matrix row");
    for (int32_t n = 0; n < nodes_; ++n) a_[k][n] = At(rowA, n);
    for (int32_t c = 0; c < loops_; ++c) c_[k][c] = At(rowC, c);
  }
  // Branch k is the k-th reduced component that is not ZeroPot, the order in
  // which the engine numbered them.
  const int64_t count = DynLength(*b_.PR);
  if (DynLength(b_.Gest) != count) throw RangeError("Gest and PR differ in length");
  for (int64_t c = 0; c < count; ++c)
    if (!At(b_.Gest, c).ZeroPot) reduced_.push_back(static_cast<int32_t>(c));
  if (static_cast<int32_t>(reduced_.size()) != branches_) throw RangeError("branch count");
  if (DynLength(b_.Vm) < branches_ || DynLength(b_.Am) < branches_ ||
      DynLength(b_.TAdr) < branches_)
    throw RangeError("solver vectors shorter than the branches");
  laws_.resize(branches_);
}

bool CircuitStep::EvaluateLaws(uint16_t op) {
  DynArray<double> law(kLawLength);
  for (int32_t k = 0; k < branches_; ++k) {
    TCalCompo entry = At(b_.TAdr, k);
    if (!entry) return false;
    for (int i = 0; i < kLawLength; ++i) law[i] = 0;
    double iq = 0;
    int16_t ok = 0;
    const bool failed =
        entry(op, b_.Pa, b_.PR, b_.NumLg, b_.PD, reduced_[k], &b_.Am, law.Var(), &iq, &b_.Vm, k,
              &b_.Par, &b_.Par2, b_.Dxt, b_.VTa, b_.T, false, nullptr, 0, b_.A, &ok, b_.Parms,
              b_.iB);
    if (failed) return false;
    laws_[k] = {law[kLawDv], law[kLawDi], law[kLawF], law[kLawScale]};
    if (!std::isfinite(laws_[k].f) || !std::isfinite(laws_[k].dv) || !std::isfinite(laws_[k].di))
      return false;
  }
  return true;
}

bool CircuitStep::Update() {
  // Unknowns: the B voltages, then the B currents. Rows: the current law at
  // nodes 1..l, the voltage law round each loop, then each branch's law.
  const int32_t bCount = branches_;
  const size_t n = 2 * static_cast<size_t>(bCount);
  std::vector<double> m(n * n, 0.0), rhs(n, 0.0);
  size_t row = 0;
  for (int32_t node = 1; node < nodes_; ++node, ++row) {
    double r = 0;
    for (int32_t k = 0; k < bCount; ++k) {
      m[row * n + bCount + k] = a_[k][node];
      r += a_[k][node] * At(b_.Am, k);
    }
    rhs[row] = -r;
  }
  for (int32_t c = 0; c < loops_; ++c, ++row) {
    double r = 0;
    for (int32_t k = 0; k < bCount; ++k) {
      m[row * n + k] = c_[k][c];
      r += c_[k][c] * At(b_.Vm, k);
    }
    rhs[row] = -r;
  }
  for (int32_t k = 0; k < bCount; ++k, ++row) {
    m[row * n + k] = laws_[k].dv;
    m[row * n + bCount + k] = laws_[k].di;
    rhs[row] = -laws_[k].f;
  }
  if (!SolveDense(m, rhs)) return false;
  for (int32_t k = 0; k < bCount; ++k) {
    At(b_.Vm, k) += rhs[k];
    At(b_.Am, k) += rhs[bCount + k];
  }
  return true;
}

bool CircuitStep::LawsHold(double tol) const {
  for (const BranchLaw& l : laws_)
    if (!(std::fabs(l.f) <= tol * l.scale)) return false;
  return true;
}

}  // namespace ref

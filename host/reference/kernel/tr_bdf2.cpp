#include "host/reference/kernel/tr_bdf2.h"

#include <algorithm>
#include <cmath>

#include "host/reference/kernel/checked_arrays.h"

namespace ref {

namespace {

// TR-BDF2 (Bank et al., 1985): a trapezoidal stage to t + gamma h, then a
// second-order backward difference through t, t + gamma h and t + h. With
// this gamma both stages share one iteration matrix shape and the method is
// L-stable, so that time constants far below h are damped, not rung.
const double kGamma = 2 - std::sqrt(2.0);
// Local error C h^3 x''' of the pair, x''' from the rates at the three points.
const double kErrorConstant = (-3 * kGamma * kGamma + 4 * kGamma - 2) / (12 * (2 - kGamma));

constexpr int kHeldIterations = 60;   // the start of a step: no smaller step to fall back on
constexpr int kStageIterations = 25;  // a stage that needs more is tried again smaller
constexpr int kChordsBeforeFresh = 4;  // chord steps in one solution before fresh factors

// Newton on the circuit with every state tied by x - c - beta g(v, i, x) = 0.
// The state equation is local to its branch, so each state's change is
// eliminated into its branch's row: the linear system keeps its 2B shape.
class StageSolver {
 public:
  StageSolver(CircuitStep& s, const std::vector<BranchState>& states, double tol)
      : s_(s), states_(states), tol_(tol), rows_(s.Branches()) {}

  // x in: the first guess; out: the solution. The laws are left evaluated
  // there, so that the rates g can be read from the step.
  bool Solve(double beta, const std::vector<double>& c, std::vector<double>* x, int iterations) {
    const int32_t n = s_.Branches();
    chords_ = 0;
    std::vector<double>& xs = *x;
    a_.assign(n, 0);
    bv_.assign(n, 0);
    bi_.assign(n, 0);
    for (int it = 0; it <= iterations; ++it) {
      if (!s_.EvaluateLaws(kOpLaw, xs)) return false;
      bool holds = true;
      for (int32_t k = 0; k < n; ++k) {
        const BranchLaw& l = s_.Law(k);
        LinearRow& row = rows_[k];
        if (!(std::fabs(l.f) <= tol_ * l.scale)) holds = false;
        if (!states_[k].has) {
          row = {l.dv, l.di, -l.f};
          continue;
        }
        const double r = xs[k] - c[k] - beta * l.g;
        if (!(std::fabs(r) <= tol_ * (std::fabs(xs[k]) + std::fabs(c[k]) + std::fabs(beta * l.g)) +
                                  1e-3 * states_[k].absolute))
          holds = false;
        // (1 - beta gx) dx = -r + beta (gv dv + gi di)
        const double den = 1 - beta * l.gx;
        if (!(std::fabs(den) > 1e-12)) return false;
        a_[k] = -r / den;
        bv_[k] = beta * l.gv / den;
        bi_[k] = beta * l.gi / den;
        row = {l.dv + l.dx * bv_[k], l.di + l.dx * bi_[k], -(l.f + l.dx * a_[k])};
      }
      // Kirchhoff's laws are linear: every update leaves them satisfied.
      if (holds && (it > 0 || s_.KirchhoffHolds(tol_))) return true;
      if (it == iterations) break;
      // Chord steps on the factors of an earlier matrix while its beta is
      // near this one (both stages of a step share theirs); fresh factors
      // when the chord is slow. The start of a sub-step, rarely iterated,
      // takes Newton's full steps.
      const bool near = beta > 0 && factoredBeta_ > 0 &&
                        std::fabs(beta - factoredBeta_) <= 0.2 * beta && s_.HasFactors();
      const bool refactor = !near || chords_ >= kChordsBeforeFresh;
      if (!s_.Update(rows_, &dv_, &di_, refactor)) {
        factoredBeta_ = -1;
        return false;
      }
      if (refactor) factoredBeta_ = beta, chords_ = 0;
      else ++chords_;
      for (int32_t k = 0; k < n; ++k)
        if (states_[k].has) xs[k] += a_[k] + bv_[k] * dv_[k] + bi_[k] * di_[k];
    }
    return false;
  }

 private:
  CircuitStep& s_;
  const std::vector<BranchState>& states_;
  double tol_;
  std::vector<LinearRow> rows_;
  std::vector<double> a_, bv_, bi_, dv_, di_;
  double factoredBeta_ = -1;  // beta of the matrix whose factors are held; -1: none
  int chords_ = 0;            // chord steps on them in the present solution
};

}  // namespace

StepOutcome AdvanceSubStep(CircuitStep& s, const StepControl& control,
                           std::vector<double>* endStates) {
  StepOutcome out;
  TBlockPar& b = s.Block();
  const int32_t n = s.Branches();
  std::vector<BranchState> states;
  if (!s.ReadStates(&states)) return out;
  std::vector<double> x0(n, 0.0);
  for (int32_t k = 0; k < n; ++k)
    if (states[k].has) x0[k] = states[k].x;
  StageSolver solver(s, states, control.newtonTol);

  // The start with the states held: after a converged sub-step Vm and Am are
  // there already; at the start of a run or after a jump they are not.
  std::vector<double> x = x0;
  if (!solver.Solve(0, x0, &x, kHeldIterations)) return out;
  out.started = true;
  const double span = b.T;
  if (!(span > 0)) {
    *endStates = x0;
    out.converged = true;
    return out;
  }
  std::vector<double> g0(n, 0.0), gg(n), g1(n), xg(n), x1(n), c(n);
  for (int32_t k = 0; k < n; ++k) g0[k] = s.Law(k).g;
  std::vector<double> vAt(n), iAt(n);
  auto keep = [&] {
    for (int32_t k = 0; k < n; ++k) vAt[k] = At(b.Vm, k), iAt[k] = At(b.Am, k);
  };
  auto back = [&] {
    for (int32_t k = 0; k < n; ++k) At(b.Vm, k) = vAt[k], At(b.Am, k) = iAt[k];
  };
  keep();

  const bool controlled = control.localTol < 1;
  // A component's absolute floor is stated for the default tolerance and
  // tightens with it.
  const double floorShare = std::fmin(1.0, control.localTol / kDefaultLocalTolerance);
  const double hMin = span * kMinInternalShare;
  double proposed = control.hint > 0 && controlled ? std::fmin(control.hint, span) : span;
  double t = 0;
  for (int tries = 0; span - t > span * 1e-12; ++tries) {
    if (tries >= kMaxInternalSteps || !(proposed >= hMin)) return out;
    // Equal steps to the end of the sub-step, none longer than proposed.
    const double left = span - t;
    const double h = left / std::ceil(left / proposed * (1 - 1e-12));
    // Trapezoidal stage to t + gamma h.
    const double bg = kGamma * h / 2;
    for (int32_t k = 0; k < n; ++k) c[k] = x0[k] + bg * g0[k];
    xg = x0;
    bool solved = solver.Solve(bg, c, &xg, kStageIterations);
    if (solved) {
      for (int32_t k = 0; k < n; ++k) gg[k] = s.Law(k).g;
      // Backward difference through the three points to t + h.
      const double b1 = (1 - kGamma) / (2 - kGamma) * h;
      for (int32_t k = 0; k < n; ++k)
        c[k] = (xg[k] / kGamma - (1 - kGamma) * (1 - kGamma) / kGamma * x0[k]) / (2 - kGamma);
      x1 = xg;
      solved = solver.Solve(b1, c, &x1, kStageIterations);
    }
    if (!solved) {
      back();
      ++out.rejected;
      proposed = h / 4;
      continue;
    }
    double err = 0;
    for (int32_t k = 0; k < n; ++k) {
      if (!states[k].has) continue;
      g1[k] = s.Law(k).g;
      const double e =
          2 * kErrorConstant * h *
          (g0[k] / kGamma - gg[k] / (kGamma * (1 - kGamma)) + g1[k] / (1 - kGamma));
      const double r = states[k].reference;
      const double size = std::fmax(std::fabs(x0[k] - r),
                                    std::fmax(std::fabs(xg[k] - r), std::fabs(x1[k] - r)));
      err = std::fmax(err, std::fabs(e) / (states[k].absolute * floorShare + control.localTol * size));
    }
    if (!controlled) err = 0;
    const double factor = err > 0 ? 0.9 * std::cbrt(1 / err) : 5.0;
    if (err > 1) {
      back();
      ++out.rejected;
      proposed = h * std::fmax(0.2, std::fmin(0.9, factor));
      continue;
    }
    t += h;
    x0 = x1;
    g0 = g1;
    keep();
    ++out.steps;
    proposed = h * std::fmax(0.2, std::fmin(5.0, factor));
  }
  *endStates = x0;
  out.nextHint = proposed;
  out.converged = true;
  return out;
}

}  // namespace ref

#include "sim/kernel/tr_bdf2.h"

#include <algorithm>
#include <cmath>

#include "sim/kernel/checked_arrays.h"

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

// Step control: the next step is kSafety (1/err)^(1/3) times this one,
// within [kShrinkMost, kGrowMost] after an accepted step and at most
// kRejectMost after a rejected one; a stage that did not converge is tried
// again at kUnsolvedShrink of its step.
constexpr double kSafety = 0.9;
constexpr double kGrowMost = 5.0;
constexpr double kShrinkMost = 0.2;
constexpr double kRejectMost = 0.9;
constexpr double kUnsolvedShrink = 0.25;
// After a corner of a source the integration restarts at this share of the
// step that ended on it, as a SPICE engine does after a breakpoint.
constexpr double kRestartShare = 0.1;
constexpr double kRestartAboveSmallest = 1000;
// Shares of the sub-step: its end counts as reached within kEndSlack; a
// corner within kCornerSlack of the present time or of the end is taken as
// there (the engine's times are sums that carry rounding).
constexpr double kEndSlack = 1e-12;
constexpr double kCornerSlack = 1e-9;
// The local tolerance is per unit of the sub-step, for steps down to this
// share of it.
constexpr double kUnitStepFloor = 0.01;
// A heater's settled rise counts towards its scale up to this many sub-steps
// of its present rate.
constexpr double kReachSpans = 10;
// The error estimate handed out per state is this many times the signed and
// the unsigned sums of the local errors the steps estimated, each carried as
// the state relaxes. A step's estimate misses what its stages leave
// unconverged and what a corner cuts short; against ngspice at a tenth of
// the oracle's step ten times holds on every checked circuit, at its
// tightest 2.1 times the deviation.
constexpr double kErrorMargin = 10.0;
// A state running away grows its errors with it, but no faster than this
// exponent a step.
constexpr double kMostGrowthExponent = 30;

// Newton on the circuit with every state tied by x - c - beta g(v, i, x) = 0.
// The state equation is local to its branch, so each state's change is
// eliminated into its branch's row: the linear system keeps its 2B shape.
class StageSolver {
 public:
  StageSolver(CircuitStep& s, const std::vector<BranchState>& states, double tol)
      : s_(s), states_(states), tol_(tol), rows_(s.Branches()) {}

  // x in: the first guess; out: the solution. The laws are left evaluated
  // there, so that the rates g can be read from the step.
  // `anyFactors`: the factors the system holds, whatever they were made for,
  // serve the first chord steps.
  bool Solve(double beta, const std::vector<double>& c, std::vector<double>* x, int iterations,
             double time, bool anyFactors = false) {
    const int32_t n = s_.Branches();
    chords_ = 0;
    std::vector<double>& xs = *x;
    a_.assign(n, 0);
    bv_.assign(n, 0);
    bi_.assign(n, 0);
    for (int it = 0; it <= iterations; ++it) {
      if (!s_.EvaluateLaws(kOpLaw, xs, time)) return false;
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
      // when the chord is slow. A solution with the states held may start on
      // whatever factors are held (`anyFactors`).
      const bool near = s_.HasFactors() &&
                        ((anyFactors && factoredBeta_ < 0) ||
                         (beta > 0 && factoredBeta_ > 0 && std::fabs(beta - factoredBeta_) <= 0.2 * beta));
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

  // The local errors e of a step's states through the iteration matrix of
  // its stages, (I - beta J)^-1 e (Hosea and Shampine): a stiff mode's
  // share is damped away, a slow one's kept. dv and di: the changes of Vm
  // and Am that go with that change of the states. On the laws where the
  // last stage left them.
  bool Filter(double beta, std::vector<double>* e, std::vector<double>* dv, std::vector<double>* di) {
    const int32_t n = s_.Branches();
    for (int32_t k = 0; k < n; ++k) {
      const BranchLaw& l = s_.Law(k);
      LinearRow& row = rows_[k];
      if (!states_[k].has) {
        row = {l.dv, l.di, 0};
        continue;
      }
      const double den = 1 - beta * l.gx;
      if (!(std::fabs(den) > 1e-12) || !std::isfinite((*e)[k])) return false;
      a_[k] = (*e)[k] / den;
      bv_[k] = beta * l.gv / den;
      bi_[k] = beta * l.gi / den;
      row = {l.dv + l.dx * bv_[k], l.di + l.dx * bi_[k], -l.dx * a_[k]};
    }
    const bool near = factoredBeta_ > 0 && std::fabs(beta - factoredBeta_) <= 0.2 * beta && s_.HasFactors();
    if (!s_.Changes(rows_, dv, di, !near)) {
      factoredBeta_ = -1;
      return false;
    }
    if (!near) factoredBeta_ = beta, chords_ = 0;
    for (int32_t k = 0; k < n; ++k)
      if (states_[k].has) (*e)[k] = a_[k] + bv_[k] * (*dv)[k] + bi_[k] * (*di)[k];
    return true;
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

// One sub-step's integration, in the order of its parts: the start with the
// states held, then internal steps, each stopped at the next corner of a
// source or at the end of the sub-step, tried, and accepted or tried again.
class SubStep {
 public:
  SubStep(CircuitStep& s, const StepControl& control)
      : s_(s), b_(s.Block()), control_(control), n_(s.Branches()), solver_(s, states_, control.newtonTol) {}

  StepOutcome Run(std::vector<double>* endStates) {
    if (!s_.ReadStates(&states_)) return out_;
    x0_.assign(n_, 0.0);
    for (int32_t k = 0; k < n_; ++k)
      if (states_[k].has) x0_[k] = states_[k].x;
    span_ = b_.T;
    start_ = span_ > 0 ? b_.Dxt - span_ : b_.Dxt;
    if (!SolveHeldStart()) return out_;
    out_.started = true;
    out_.madeErrors.assign(n_, 0.0);
    out_.carry.assign(n_, 1.0);
    out_.madeSizes.assign(n_, 0.0);
    out_.newtonErrors.assign(n_, 0.0);
    if (!(span_ > 0)) {
      *endStates = x0_;
      out_.converged = true;
      return out_;
    }
    if (!Integrate()) return out_;
    *endStates = x0_;
    out_.nextHint = proposed_;
    out_.converged = true;
    return out_;
  }

 private:
  // After a converged sub-step Vm and Am are at its start already, but for
  // what the last step's move of the states left of its laws, too little
  // for a factorisation of its own; at the start of a run or after a jump
  // they are not.
  bool SolveHeldStart() {
    std::vector<double> x = x0_;
    if (!solver_.Solve(0, x0_, &x, kHeldIterations, start_, true)) return false;
    g0_.assign(n_, 0.0);
    for (int32_t k = 0; k < n_; ++k) g0_[k] = s_.Law(k).g;
    gg_.resize(n_), g1_.resize(n_), xg_.resize(n_), x1_.resize(n_), c_.resize(n_);
    vAt_.resize(n_), iAt_.resize(n_);
    reach_.assign(n_, 0.0);
    slopeV_.assign(n_, 0.0), slopeI_.assign(n_, 0.0);
    Reach();
    Keep();
    return true;
  }

  // Where each state that relaxes on its own (a heater through its thermal
  // resistance) heads under the input it has now: its distance from rest
  // once settled. The error control keeps this as a floor of the state's
  // size, so that a state leaving rest under a slowly rising input is
  // judged on the heating's own scale, not on its distance from rest so far.
  void Reach() {
    for (int32_t k = 0; k < n_; ++k) {
      if (!states_[k].has) continue;
      const BranchLaw& l = s_.Law(k);
      if (!(l.gx < 0)) continue;
      // No further than the state can move in the sub-step at its present
      // rate: near a runaway (gx towards 0) the settled point runs away.
      const double settled = std::fmin(std::fabs(x0_[k] - states_[k].reference - l.g / l.gx),
                                       std::fabs(x0_[k] - states_[k].reference) + kReachSpans * std::fabs(l.g) * span_);
      if (std::isfinite(settled)) reach_[k] = std::fmax(reach_[k], settled);
    }
  }

  // The input a source gives at the end of the sub-step, with the states
  // held, for Reach; Vm and Am are then put back. It only sets a scale, and
  // a factorisation would cost as much as an internal step: chord steps on
  // the factors of the last step, which differ from the held ones only
  // where a law depends on its state.
  bool ReachAtEnd() {
    bool varies = false;
    for (int32_t k = 0; k < n_; ++k) varies = varies || states_[k].varies;
    if (!varies) return true;
    std::vector<double> x = x0_;
    if (!solver_.Solve(0, x0_, &x, kHeldIterations, start_ + span_, true)) return false;
    Reach();
    Back();
    return true;
  }

  bool Integrate() {
    controlled_ = control_.localTol < 1;
    if (controlled_ && !ReachAtEnd()) return false;
    // A component's absolute floor is stated for the default tolerance and
    // tightens with it.
    floorShare_ = std::fmin(1.0, control_.localTol / kDefaultLocalTolerance);
    const double hMin = span_ * kMinInternalShare;
    proposed_ = control_.hint > 0 && controlled_ ? std::fmin(control_.hint, span_) : span_;
    if (!FindStop()) return false;
    for (int tries = 0; span_ - t_ > span_ * kEndSlack; ++tries) {
      if (tries >= kMaxInternalSteps || !(proposed_ >= hMin)) return false;
      // Equal steps to the next stop, none longer than proposed.
      const double limit = longest_ > 0 ? std::fmin(proposed_, longest_) : proposed_;
      const double left = stop_ - t_;
      const double h = left / std::ceil(left / limit * (1 - 1e-12));
      const bool onCorner = stopIsCorner_ && h >= left * (1 - 1e-12);
      if (!TryStep(h, onCorner)) {
        Back();
        ++out_.rejected;
        proposed_ = h * kUnsolvedShrink;
        continue;
      }
      const double err = ErrorRatio(h);
      // Per unit of step the error ratio goes as h^2, below the floor as h^3.
      const double factor =
          err > 0 ? kSafety * std::pow(1 / err, h / span_ >= kUnitStepFloor ? 0.5 : 1.0 / 3) : kGrowMost;
      if (err > 1) {
        Back();
        ++out_.rejected;
        proposed_ = h * std::fmax(kShrinkMost, std::fmin(kRejectMost, factor));
        continue;
      }
      Accept(onCorner ? left : h);
      proposed_ = h * std::fmax(kShrinkMost, std::fmin(kGrowMost, factor));
      if (onCorner) {
        // Corners closer together than the smallest step would restart
        // below it: the restart keeps a margin above it.
        proposed_ = std::fmin(proposed_, std::fmax(h * kRestartShare, hMin * kRestartAboveSmallest));
        ++out_.corners;
        if (!RestartAtCorner()) return false;
      }
      if ((onCorner || t_ >= stop_) && !FindStop()) return false;
    }
    return true;
  }

  // The next stop after t: the first corner of any source that changes in
  // time, or the end of the sub-step; and the longest step those sources
  // allow from here.
  bool FindStop() {
    stop_ = span_;
    stopIsCorner_ = false;
    longest_ = 0;
    const double slack = span_ * kCornerSlack;
    for (int32_t k = 0; k < n_; ++k) {
      if (!states_[k].varies) continue;
      double corner = HUGE_VAL, longest = 0;
      if (!s_.Timing(k, start_ + t_ + slack, &corner, &longest)) return false;
      const double at = corner - start_;
      if (at < stop_ - slack) stop_ = at, stopIsCorner_ = true;
      if (longest > 0) longest_ = longest_ > 0 ? std::fmin(longest_, longest) : longest;
    }
    return true;
  }

  // Both stages of TR-BDF2 over [t, t + h]; false when one did not converge.
  // The step that ends on a corner ends just before it: a source that jumps
  // there (PWL points at one time, a repetition) has its value before the
  // jump at the step's end, and the value after it at the next step's start.
  double EndTime(double h, bool onCorner) const {
    const double end = start_ + t_ + h;
    return onCorner ? end - std::fmax(span_ * kCornerSlack / 16, std::fabs(end) * 1e-15) : end;
  }

  // Integration restarts at a corner: the circuit solved again there with
  // the states held, for the rates after it.
  bool RestartAtCorner() {
    std::vector<double> x = x0_;
    if (!solver_.Solve(0, x0_, &x, kHeldIterations, start_ + t_)) return false;
    for (int32_t k = 0; k < n_; ++k) g0_[k] = s_.Law(k).g;
    std::fill(slopeV_.begin(), slopeV_.end(), 0.0);
    std::fill(slopeI_.begin(), slopeI_.end(), 0.0);
    Reach();
    Keep();
    return true;
  }

  bool TryStep(double h, bool onCorner) {
    // Trapezoidal stage to t + gamma h.
    const double bg = kGamma * h / 2;
    for (int32_t k = 0; k < n_; ++k) c_[k] = x0_[k] + bg * g0_[k];
    // First guesses on the lines through the points already known: one
    // Newton update is then mostly enough where a source moves the circuit.
    for (int32_t k = 0; k < n_; ++k) xg_[k] = x0_[k] + kGamma * h * g0_[k];
    Extrapolate(kGamma * h);
    if (!solver_.Solve(bg, c_, &xg_, kStageIterations, start_ + t_ + kGamma * h)) return false;
    for (int32_t k = 0; k < n_; ++k) gg_[k] = s_.Law(k).g;
    // Backward difference through the three points to t + h.
    const double b1 = (1 - kGamma) / (2 - kGamma) * h;
    for (int32_t k = 0; k < n_; ++k)
      c_[k] = (xg_[k] / kGamma - (1 - kGamma) * (1 - kGamma) / kGamma * x0_[k]) / (2 - kGamma);
    for (int32_t k = 0; k < n_; ++k) {
      x1_[k] = x0_[k] + (xg_[k] - x0_[k]) / kGamma;
      slopeV_[k] = (At(b_.Vm, k) - vAt_[k]) / (kGamma * h);
      slopeI_[k] = (At(b_.Am, k) - iAt_[k]) / (kGamma * h);
    }
    Extrapolate((1 - kGamma) * h);
    if (!solver_.Solve(b1, c_, &x1_, kStageIterations, EndTime(h, onCorner))) return false;
    for (int32_t k = 0; k < n_; ++k) g1_[k] = s_.Law(k).g;
    return true;
  }

  // The largest local error of the step as a share of what each state
  // allows; every state's own error is kept for the estimate handed out.
  double ErrorRatio(double h) {
    double err = 0;
    le_.assign(n_, 0.0);
    estimates_.assign(n_, 0.0);
    for (int32_t k = 0; k < n_; ++k) {
      if (!states_[k].has) continue;
      const double e =
          2 * kErrorConstant * h *
          (g0_[k] / kGamma - gg_[k] / (kGamma * (1 - kGamma)) + g1_[k] / (1 - kGamma));
      const double r = states_[k].reference;
      const double size = std::fmax(std::fmax(std::fabs(x0_[k] - r), reach_[k]),
                                    std::fmax(std::fabs(xg_[k] - r), std::fabs(x1_[k] - r)));
      le_[k] = std::fabs(e);
      estimates_[k] = e;
      // Per unit of step, down to a floor: the errors of the many steps
      // between the corners of a fast source add up to about the tolerance,
      // while the start of a stiff sub-step (time constants far below it)
      // keeps its steps within the kernel's limit.
      const double share = std::fmax(h / span_, kUnitStepFloor);
      err = std::fmax(err, le_[k] / (states_[k].absolute * floorShare_ * share +
                                     control_.localTol * size * share));
    }
    return controlled_ ? err : 0;
  }

  // The step's states moved by their filtered local errors: the third-order
  // companion of the pair, where the control's estimate is of the second.
  // Vm and Am follow by the circuit's response to that move.
  void Correct(double h) {
    if (!controlled_ || !solver_.Filter(kGamma * h / 2, &estimates_, &dv_, &di_)) return;
    for (int32_t k = 0; k < n_; ++k) {
      if (states_[k].has) x1_[k] += estimates_[k];
      At(b_.Vm, k) += dv_[k];
      At(b_.Am, k) += di_[k];
    }
  }

  void Accept(double h) {
    for (int32_t k = 0; k < n_; ++k) {
      if (!states_[k].has) continue;
      // Carried as the state's own rate carries a small change of it.
      const double d = std::exp(std::fmin(s_.Law(k).gx * h, kMostGrowthExponent));
      out_.madeErrors[k] = out_.madeErrors[k] * d + estimates_[k];
      out_.madeSizes[k] = out_.madeSizes[k] * d + std::fabs(estimates_[k]);
      out_.carry[k] *= d;
    }
    Correct(h);
    for (int32_t k = 0; k < n_; ++k)
      slopeV_[k] = (At(b_.Vm, k) - vAt_[k]) / h, slopeI_[k] = (At(b_.Am, k) - iAt_[k]) / h;
    t_ += h;
    x0_ = x1_;
    g0_ = g1_;
    for (int32_t k = 0; k < n_; ++k)
      if (states_[k].has) out_.newtonErrors[k] += control_.newtonTol * std::fabs(x1_[k]);
    Keep();
    ++out_.steps;
  }

  // Vm and Am moved on by dt at the slopes of the last points.
  void Extrapolate(double dt) {
    for (int32_t k = 0; k < n_; ++k) At(b_.Vm, k) += slopeV_[k] * dt, At(b_.Am, k) += slopeI_[k] * dt;
  }

  void Keep() {
    for (int32_t k = 0; k < n_; ++k) vAt_[k] = At(b_.Vm, k), iAt_[k] = At(b_.Am, k);
  }
  void Back() {
    for (int32_t k = 0; k < n_; ++k) At(b_.Vm, k) = vAt_[k], At(b_.Am, k) = iAt_[k];
  }

  CircuitStep& s_;
  TBlockPar& b_;
  const StepControl& control_;
  const int32_t n_;
  std::vector<BranchState> states_;
  StageSolver solver_;
  StepOutcome out_;
  double span_ = 0, start_ = 0, t_ = 0;
  double proposed_ = 0, stop_ = 0, longest_ = 0;
  bool stopIsCorner_ = false, controlled_ = true;
  double floorShare_ = 1;
  std::vector<double> x0_, g0_, gg_, g1_, xg_, x1_, c_, le_, vAt_, iAt_, reach_;
  std::vector<double> slopeV_, slopeI_;  // of Vm and Am over the last step
  std::vector<double> estimates_, dv_, di_;  // the step's signed local errors, and their circuit
};

}  // namespace

double StateErrorEstimate(double carried, double sizes, double newton) {
  return kErrorMargin * (std::fabs(carried) + sizes) + newton;
}

StepOutcome AdvanceSubStep(CircuitStep& s, const StepControl& control,
                           std::vector<double>* endStates) {
  SubStep step(s, control);
  return step.Run(endStates);
}

}  // namespace ref

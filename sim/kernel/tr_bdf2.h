// The kernel's own integration over one sub-step that the engine hands it:
// TR-BDF2 for every branch state (capacitor voltages and temperatures
// alike), with a local error estimate and internal steps of its own.
#pragma once

#include <vector>

#include "sim/branch_law.h"
#include "sim/kernel/circuit_step.h"

namespace ref {

struct StepControl {
  // Parameter entry 5: |F| <= tol * scale.
  double newtonTol = kDefaultNewtonTolerance;
  // A share of a state's distance from rest; 1 or more: no control.
  double localTol = kDefaultLocalTolerance;
  double hint = 0;  // internal step the last sub-step proposed; 0: none
};

struct StepOutcome {
  bool converged = false;
  bool started = false;  // the start with the states held was solved
  double nextHint = 0;  // internal step to start the next sub-step with
  int steps = 0;        // internal steps accepted
  int rejected = 0;     // internal steps tried again, smaller
  int corners = 0;      // corners of sources that ended an internal step
  // Per branch, for the error estimate of its state: the local errors of
  // the sub-step's steps with their signs and as sizes, each carried to its
  // end as the state relaxes (an error in a heater's temperature fades with
  // its thermal time constant); how an error at the sub-step's start is
  // carried to its end; and the Newton tolerance's share. Zeros where a
  // branch has no state.
  std::vector<double> madeErrors, madeSizes, carry, newtonErrors;
};

// Internal steps tried per sub-step (accepted or tried again smaller) before
// the kernel gives up, and the smallest one as a share of the sub-step:
// beyond these the engine refines.
inline constexpr int kMaxInternalSteps = 4000;
inline constexpr double kMinInternalShare = 1e-9;

// The error estimate of a state from the signed and the unsigned sums of its
// steps' local errors, carried to the present, and the Newton tolerance's
// share: a margin over them.
double StateErrorEstimate(double carried, double sizes, double newton);

// From the states of the last accepted sub-step (operation 3) and the
// present Vm and Am as a first guess, solves the circuit over the block's
// step T ending at Dxt: first at its start with the states held (the
// operating point when T is 0), then in internal steps to its end. Vm and
// Am are left at the end; the states at the end go to endStates.
StepOutcome AdvanceSubStep(CircuitStep& s, const StepControl& control,
                           std::vector<double>* endStates);

}  // namespace ref

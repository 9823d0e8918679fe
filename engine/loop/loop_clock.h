// Simulated time of the loop. The sums come from the host's step length, so a
// value that is not finite is a RangeError, never a time handed on.
#pragma once

#include <cmath>

#include "base/range_error.h"
#include "module/host_records.h"

namespace time_loop {

inline double FiniteTime(double t) {
  if (!std::isfinite(t)) throw RangeError("simulated time is not a finite number");
  return t;
}

inline double DisplayStepSeconds(const TVarDll& v) {
  return FiniteTime(v.Dt / param::kDisplayStepsPerSpan);
}

// T and Dxt for the first of iB sub-steps that end on the display time Dxt2.
inline void SetSubStepTimes(TVarDll& v) {
  v.T = FiniteTime(v.Dt / (static_cast<double>(v.iB) * param::kDisplayStepsPerSpan));
  v.Dxt = FiniteTime(v.Dxt2 - v.T * (static_cast<double>(v.iB) - 1.0));
}

}  // namespace time_loop

// Rounding of values that come from outside (the host's parameter block,
// the run's own time sums) into the integers the records hold.
#pragma once

#include <cmath>
#include <cstdint>

#include "base/range_error.h"

// The smallest integer not below `v`. NaN, infinities and results beyond
// 32 bits are a RangeError, never undefined behaviour.
inline int32_t CeilToInt32(double v) {
  if (!std::isfinite(v)) throw RangeError("value is not a finite number");
  const double c = std::ceil(v);
  if (c < static_cast<double>(INT32_MIN) || c > static_cast<double>(INT32_MAX))
    throw RangeError("value beyond 32 bits");
  return static_cast<int32_t>(c);
}

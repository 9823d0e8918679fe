/*
 * Turns nominal waits into real ones through a single bounded factor, and words the result for
 * reports.
 */
#include "host/wait_scale.h"

#include <cmath>
#include <cstdio>

#include "host/env_number.h"

double WaitScale() {
  const double s = EnvNumber("PRADELIN_WAIT_SCALE", kDefaultWaitScale);
  // NaN fails both comparisons and so also yields the default.
  return s >= 0.01 && s <= 1000 ? s : kDefaultWaitScale;
}

int ScaledMs(int ms) {
  if (ms <= 0) return 0;
  constexpr double kDay = 24.0 * 3600 * 1000;
  const double scaled = std::ceil(static_cast<double>(ms) * WaitScale());
  // Capping before the cast keeps the value within int: 2,000,000,000 ms at scale 3 becomes
  // 86,400,000.
  return static_cast<int>(scaled < kDay ? scaled : kDay);
}

std::string ScaledText(int ms) {
  char scale[32];
  std::snprintf(scale, sizeof scale, "%g", WaitScale());
  return std::to_string(ScaledMs(ms)) + " ms (" + std::to_string(ms) + " ms x wait scale " +
         scale + ")";
}

// Where the thermometer's bar stands for a reading.
#pragma once

#include <cmath>

// Bar position of a Celsius reading: rounded half to even, plus 100.
inline int BarPosition(float celsius) {
  // nearbyint follows the default rounding mode: halves go to the even side.
  return static_cast<int>(std::nearbyint(celsius)) + 100;
}

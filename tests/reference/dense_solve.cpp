#include "tests/reference/dense_solve.h"

#include <cmath>
#include <cstddef>
#include <utility>

namespace ref {

bool SolveDense(std::vector<double>& m, std::vector<double>& rhs) {
  const size_t n = rhs.size();
  if (m.size() != n * n) return false;
  // A pivot is zero when it is this small against the largest entry of the
  // matrix: the circuit then has a loop of sources or a cut of current sources.
  double largest = 0;
  for (double v : m) largest = std::fmax(largest, std::fabs(v));
  const double tiny = largest * 1e-13;
  for (size_t col = 0; col < n; ++col) {
    size_t best = col;
    for (size_t r = col + 1; r < n; ++r)
      if (std::fabs(m[r * n + col]) > std::fabs(m[best * n + col])) best = r;
    if (!(std::fabs(m[best * n + col]) > tiny)) return false;
    if (best != col) {
      for (size_t k = 0; k < n; ++k) std::swap(m[col * n + k], m[best * n + k]);
      std::swap(rhs[col], rhs[best]);
    }
    const double p = m[col * n + col];
    for (size_t r = col + 1; r < n; ++r) {
      const double f = m[r * n + col] / p;
      if (f == 0) continue;
      for (size_t k = col; k < n; ++k) m[r * n + k] -= f * m[col * n + k];
      rhs[r] -= f * rhs[col];
    }
  }
  for (size_t col = n; col-- > 0;) {
    double s = rhs[col];
    for (size_t k = col + 1; k < n; ++k) s -= m[col * n + k] * rhs[k];
    rhs[col] = s / m[col * n + col];
    if (!std::isfinite(rhs[col])) return false;
  }
  return true;
}

}  // namespace ref

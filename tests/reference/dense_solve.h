// Gaussian elimination with partial pivoting on a small dense system: the
// oracle that the kernel's sparse solution is checked against.
#pragma once

#include <vector>

namespace ref {

// Solves m x = rhs in place (rhs becomes x). `m` is n x n, row-major, and is
// destroyed. False when a pivot vanishes against the size of its column.
bool SolveDense(std::vector<double>& m, std::vector<double>& rhs);

}  // namespace ref

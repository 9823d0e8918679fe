// One solution step of the circuit equations over the block the engine
// hands the kernel: Kirchhoff's current law at nodes 1 to l (incidence
// matrix A), the voltage law round every loop (loop matrix C) and one law per
// branch from the branch's own module, all in the branch voltages Vm and
// currents Am.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/bench/previous_scheme/branch_law.h"
#include "module/engine_records.h"

namespace ref {

// Largest circuit the kernel solves: the 2B x 2B system of 4000 branches
// takes 512 MB.
inline constexpr int32_t kMaxBranches = 4000;

class CircuitStep {
 public:
  // Reads sizes, A and C from the block and finds each branch's reduced
  // component. Throws RangeError when the block is inconsistent.
  explicit CircuitStep(TBlockPar& block);


  // Asks every branch's module for its law at the present Vm and Am. False
  // when a module is missing or reports a failure.
  bool EvaluateLaws(uint16_t op);
  // One Newton update of Vm and Am from the laws last evaluated. False when
  // the system is singular; Vm and Am are then left as they were.
  bool Update();
  // True when every branch law holds within tol times its scale.
  bool LawsHold(double tol) const;

 private:
  TBlockPar& b_;
  int32_t branches_ = 0;
  int32_t nodes_ = 0;  // l + 1, ground included
  int32_t loops_ = 0;
  std::vector<int32_t> reduced_;            // PR index of each branch
  std::vector<std::vector<double>> a_, c_;  // copies of A and C
  std::vector<BranchLaw> laws_;
};

// The tolerance of parameter entry 5 as the kernel applies it.
double Tolerance(double vpci);

}  // namespace ref

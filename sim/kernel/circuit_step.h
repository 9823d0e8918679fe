// The circuit equations over the block the engine hands the kernel:
// Kirchhoff's laws (from the incidence matrix A, through the run's sparse
// system) and one law per branch from the branch's own module, all in the
// branch voltages Vm and currents Am.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/branch_law.h"
#include "module/engine_records.h"
#include "sim/kernel/sparse_system.h"

namespace ref {

class CircuitStep {
 public:
  // Checks the block against the run's system and finds each branch's
  // reduced component. Throws RangeError when the block is inconsistent.
  CircuitStep(TBlockPar& block, SparseSystem& system);

  int32_t Branches() const { return branches_; }
  TBlockPar& Block() { return b_; }

  // Every branch's state from its module (operation 3). False when a module
  // is missing or fails.
  bool ReadStates(std::vector<BranchState>* states);
  // Asks every branch's module for its law at the present Vm and Am and the
  // states x (one per branch, ignored where a branch has none), at time
  // `time` (handed as Dxt). False when a module is missing or reports a
  // failure.
  bool EvaluateLaws(uint16_t op, const std::vector<double>& x, double time);
  // Branch k's law changes in time (its state said so): the first corner of
  // it after t (HUGE_VAL for none) and the longest step that follows it
  // near t (0 for no limit). False when its module fails.
  bool Timing(int32_t k, double t, double* corner, double* longest);
  const BranchLaw& Law(int32_t k) const { return laws_[k]; }
  // True when Am meets the current law at every node and Vm the voltage law
  // round every loop, within tol of the terms' sizes.
  bool KirchhoffHolds(double tol) const;
  // One Newton update of Vm and Am with these branch rows beside the
  // circuit's laws; the changes go to dv and di. False when the system is
  // singular; Vm and Am are then left as they were. Without `refactor` the
  // matrix of the last update stands for this one's.
  bool Update(const std::vector<LinearRow>& rows, std::vector<double>* dv,
              std::vector<double>* di, bool refactor = true);
  bool HasFactors() const { return system_.HasFactors(); }
  // The changes of Vm and Am that these rows ask for, with Vm and Am left as
  // they are; on the factors held unless `refactor`.
  bool Changes(const std::vector<LinearRow>& rows, std::vector<double>* dv, std::vector<double>* di,
               bool refactor);

 private:
  TBlockPar& b_;
  SparseSystem& system_;
  int32_t branches_ = 0;
  std::vector<int32_t> reduced_;  // PR index of each branch
  std::vector<BranchLaw> laws_;
};

// The tolerance of parameter entry 5 as the kernel applies it: this one
// where the entry gives none it could meet.
inline constexpr double kDefaultNewtonTolerance = 1e-9;
double Tolerance(double vpci);

}  // namespace ref

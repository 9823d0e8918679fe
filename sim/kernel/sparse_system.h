// The sparse linear system of one run, built once from its incidence matrix
// and kept while the run lasts: node potentials and branch currents as
// unknowns, Kirchhoff's current law at every node but the ground and one row
// per branch. Its pattern never changes within a run, so the symbolic
// analysis of the LU factorisation is made once and every Newton iteration
// refactorises the numbers only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "module/engine_records.h"

namespace ref {

// One branch's row of the linear system: dv dV + di dI = rhs.
struct LinearRow {
  double dv = 0, di = 0, rhs = 0;
};

struct BranchGraph;

class SparseSystem {
 public:
  // Reads A from the block (B rows of l + 1, each one -1 and one +1) and
  // analyses the pattern. Throws RangeError when A is not an incidence
  // matrix of the block's sizes, std::bad_alloc when memory cannot hold it.
  // `read`, when given, is A as CycMat read it (run_memo.h), in place of
  // reading it again.
  explicit SparseSystem(const TBlockPar& b, const BranchGraph* read = nullptr);
  ~SparseSystem();
  SparseSystem(const SparseSystem&) = delete;
  SparseSystem& operator=(const SparseSystem&) = delete;

  // Numeric factorisations made by every system of the process.
  static int64_t Factorisations();

  // True when the block's A is still the one this system was built from:
  // the same sizes, rows and entries (a run's arrays do not change).
  bool Matches(const TBlockPar& b) const;

  int32_t Branches() const { return branches_; }
  int32_t Nodes() const { return nodes_; }  // ground included
  // Bytes held by the matrix and its factors after the trial factorisation.
  double Bytes() const { return bytes_; }

  // Solves rows[k].dv (v'_k - v_k) + rows[k].di (i'_k - i_k) = rows[k].rhs
  // for every branch with Kirchhoff's laws for v' and i', and writes the
  // changes v' - v and i' - i. False when the system is singular. With
  // `refactor` false the factors of the last call stand for the matrix (only
  // the right-hand side is new): a chord step of Newton's method.
  bool Solve(const std::vector<LinearRow>& rows, const double* v, const double* i,
             std::vector<double>* dv, std::vector<double>* di, bool refactor);
  bool HasFactors() const { return factored_; }
  // True when i meets the current law at every node and v the voltage law
  // round every loop, within tol of the terms' sizes.
  bool KirchhoffHolds(const double* v, const double* i, double tol) const;

 private:
  struct Factors;
  // Node potentials from the branch voltages along the tree, ground at 0.
  void Potentials(const double* v, std::vector<double>* p) const;
  int32_t branches_ = 0, nodes_ = 0;
  std::vector<int32_t> from_, to_;          // pin 0 and pin 1 node of each branch
  std::vector<const double*> rows_;         // where each row of A was
  std::vector<int32_t> parent_, order_;     // spanning tree from the ground
  std::vector<int64_t> slotFrom_, slotTo_, slotI_;  // value slots of each branch row
  std::unique_ptr<Factors> f_;
  std::vector<double> p_, miss_;
  double bytes_ = 0;
  bool factored_ = false;
};

}  // namespace ref

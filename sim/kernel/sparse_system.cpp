#include "sim/kernel/sparse_system.h"

#include <Eigen/SparseLU>
#include <atomic>
#include <cmath>
#include <new>

#include "base/range_error.h"
#include "sim/kernel/checked_arrays.h"
#include "sim/kernel/loop_matrix.h"

namespace ref {

// Columns: the potentials of nodes 1 to l, then the branch currents. Rows:
// the current law at nodes 1 to l, then the branch rows.
struct SparseSystem::Factors {
  Eigen::SparseMatrix<double, Eigen::ColMajor, int> m;
  Eigen::SparseLU<Eigen::SparseMatrix<double, Eigen::ColMajor, int>, Eigen::COLAMDOrdering<int>> lu;
  Eigen::VectorXd x, b;
};

SparseSystem::~SparseSystem() = default;

namespace {
std::atomic<int64_t> factorisations{0};
}  // namespace

int64_t SparseSystem::Factorisations() { return factorisations.load(); }

SparseSystem::SparseSystem(const TBlockPar& b, const BranchGraph* read) {
  branches_ = CheckedAdd<int32_t>(b.j, 1);
  nodes_ = CheckedAdd<int32_t>(b.l, 1);
  if (branches_ < 1 || nodes_ < 1 || !b.A) throw RangeError("block sizes");
  BranchGraph own;
  if (!read) {
    if (!ReadIncidence(b.A, branches_, nodes_, &own)) throw RangeError("not an incidence matrix");
    read = &own;
  }
  if (read->nodes != nodes_ || static_cast<int32_t>(read->from.size()) != branches_ ||
      read->to.size() != read->from.size() || read->rows.size() != read->from.size())
    throw RangeError("incidence of other sizes");
  from_ = read->from;
  to_ = read->to;
  rows_ = read->rows;

  // Spanning tree breadth-first from the ground: the potentials that the
  // branch voltages give, for the voltage law's test.
  std::vector<int32_t> start(nodes_ + 1, 0), touching(2 * static_cast<size_t>(branches_));
  for (int32_t k = 0; k < branches_; ++k) ++start[from_[k] + 1], ++start[to_[k] + 1];
  for (int32_t n = 0; n < nodes_; ++n) start[n + 1] += start[n];
  {
    std::vector<int32_t> fill(start.begin(), start.end() - 1);
    for (int32_t k = 0; k < branches_; ++k) touching[fill[from_[k]]++] = k, touching[fill[to_[k]]++] = k;
  }
  parent_.assign(nodes_, -1);
  order_.clear();
  order_.reserve(nodes_);
  std::vector<bool> seen(nodes_, false);
  seen[0] = true;
  order_.push_back(0);
  for (size_t q = 0; q < order_.size(); ++q) {
    const int32_t n = order_[q];
    for (int32_t s = start[n]; s < start[n + 1]; ++s) {
      const int32_t k = touching[s];
      const int32_t m = from_[k] == n ? to_[k] : from_[k];
      if (seen[m]) continue;
      seen[m] = true;
      parent_[m] = k;
      order_.push_back(m);
    }
  }
  if (static_cast<int32_t>(order_.size()) != nodes_) throw RangeError("circuit not connected");

  const int32_t l = nodes_ - 1;
  const int64_t size = static_cast<int64_t>(l) + branches_;
  f_ = std::make_unique<Factors>();
  std::vector<Eigen::Triplet<double, int>> t;
  t.reserve(5 * static_cast<size_t>(branches_));
  for (int32_t k = 0; k < branches_; ++k) {
    const int col = l + k;
    if (from_[k] > 0) t.emplace_back(from_[k] - 1, col, -1.0);
    if (to_[k] > 0) t.emplace_back(to_[k] - 1, col, 1.0);
    // Every branch row holds all three entries, zero or not, so that the
    // pattern is the same at every iteration.
    if (from_[k] > 0) t.emplace_back(l + k, from_[k] - 1, 1.0);
    if (to_[k] > 0) t.emplace_back(l + k, to_[k] - 1, -1.0);
    t.emplace_back(l + k, col, -1.0);
  }
  f_->m.resize(static_cast<int>(size), static_cast<int>(size));
  f_->m.setFromTriplets(t.begin(), t.end());
  f_->m.makeCompressed();
  slotFrom_.assign(branches_, -1);
  slotTo_.assign(branches_, -1);
  slotI_.assign(branches_, -1);
  const double* base = f_->m.valuePtr();
  for (int32_t k = 0; k < branches_; ++k) {
    if (from_[k] > 0) slotFrom_[k] = &f_->m.coeffRef(l + k, from_[k] - 1) - base;
    if (to_[k] > 0) slotTo_[k] = &f_->m.coeffRef(l + k, to_[k] - 1) - base;
    slotI_[k] = &f_->m.coeffRef(l + k, l + k) - base;
  }
  f_->lu.analyzePattern(f_->m);
  // A trial with unit conductances: it allocates the factors once and tells
  // what the run will hold. Eigen catches its own bad_alloc and only tells
  // it in info() or lastErrorMessage() (not info() when its working memory
  // could not be had); the matrix is never singular, so either is memory.
  f_->lu.factorize(f_->m);
  if (f_->lu.info() != Eigen::Success || !f_->lu.lastErrorMessage().empty()) throw std::bad_alloc();
  bytes_ = 12.0 * static_cast<double>(f_->m.nonZeros() + f_->lu.nnzL() + f_->lu.nnzU()) +
           8.0 * 8 * static_cast<double>(size);
  f_->x.resize(size);
  f_->b.resize(size);
}

bool SparseSystem::Matches(const TBlockPar& b) const {
  if (!b.A || CheckedAdd<int32_t>(b.j, 1) != branches_ || CheckedAdd<int32_t>(b.l, 1) != nodes_)
    return false;
  if (DynLength(*b.A) != branches_) return false;
  for (int32_t k = 0; k < branches_; ++k) {
    const double* row = (*b.A)[k];
    if (row != rows_[k] || DynLength(row) != nodes_ || row[from_[k]] != -1.0 || row[to_[k]] != 1.0)
      return false;
  }
  return true;
}

bool SparseSystem::Solve(const std::vector<LinearRow>& rows, const double* v, const double* i,
                         std::vector<double>* dv, std::vector<double>* di, bool refactor) {
  refactor = refactor || !factored_;
  // Changes, not values, are the unknowns: a branch's voltage is often a
  // small difference of large potentials, and its law must hold to far
  // below what the potentials' rounding would leave it. What the present v
  // and i miss of Kirchhoff's laws goes into the right-hand side.
  const int32_t l = nodes_ - 1;
  Potentials(v, &p_);
  double* val = f_->m.valuePtr();
  Eigen::VectorXd& rhs = f_->b;
  for (int32_t n = 0; n < l; ++n) rhs[n] = 0;
  for (int32_t k = 0; k < branches_; ++k) {
    if (from_[k] > 0) rhs[from_[k] - 1] += i[k];
    if (to_[k] > 0) rhs[to_[k] - 1] -= i[k];
  }
  miss_.assign(branches_, 0.0);
  for (int32_t k = 0; k < branches_; ++k) {
    const LinearRow& r = rows[k];
    const double pf = p_[from_[k]], pt = p_[to_[k]];
    const double miss = v[k] - (pf - pt);
    // Rounding of the tree's sums is no miss of the voltage law.
    if (std::fabs(miss) > 1e-12 * (std::fabs(v[k]) + std::fabs(pf) + std::fabs(pt))) miss_[k] = miss;
    // dv (dp(from) - dp(to) - miss) + di di_k = rhs
    if (refactor) {
      if (slotFrom_[k] >= 0) val[slotFrom_[k]] = r.dv;
      if (slotTo_[k] >= 0) val[slotTo_[k]] = -r.dv;
      val[slotI_[k]] = r.di;
    }
    rhs[l + k] = r.rhs + r.dv * miss_[k];
  }
  if (refactor) {
    factored_ = false;
    f_->lu.factorize(f_->m);
    ++factorisations;
    if (f_->lu.info() != Eigen::Success) return false;
    factored_ = true;
  }
  f_->x = f_->lu.solve(rhs);
  if (f_->lu.info() != Eigen::Success) return false;
  const Eigen::VectorXd& x = f_->x;
  dv->resize(branches_);
  di->resize(branches_);
  for (int32_t k = 0; k < branches_; ++k) {
    const double pf = from_[k] > 0 ? x[from_[k] - 1] : 0.0;
    const double pt = to_[k] > 0 ? x[to_[k] - 1] : 0.0;
    (*dv)[k] = (pf - pt) - miss_[k];
    (*di)[k] = x[l + k];
    if (!std::isfinite((*dv)[k]) || !std::isfinite((*di)[k])) return false;
  }
  return true;
}

void SparseSystem::Potentials(const double* v, std::vector<double>* p) const {
  p->assign(nodes_, 0.0);
  for (size_t q = 1; q < order_.size(); ++q) {
    const int32_t m = order_[q], k = parent_[m];
    (*p)[m] = from_[k] == m ? (*p)[to_[k]] + v[k] : (*p)[from_[k]] - v[k];
  }
}

bool SparseSystem::KirchhoffHolds(const double* v, const double* i, double tol) const {
  // Each law within tol of its own terms, or within rounding of the largest
  // terms of the circuit: a node of tiny currents cannot do better than the
  // rounding of the solution that gave them.
  constexpr double kRounding = 64 * 2.220446049250313e-16;
  std::vector<double> sum(nodes_, 0.0), size(nodes_, 0.0);
  double largest = 0;
  for (int32_t k = 0; k < branches_; ++k) {
    sum[from_[k]] -= i[k];
    sum[to_[k]] += i[k];
    size[from_[k]] += std::fabs(i[k]);
    size[to_[k]] += std::fabs(i[k]);
    largest = std::fmax(largest, std::fabs(i[k]));
  }
  for (int32_t n = 1; n < nodes_; ++n)
    if (!(std::fabs(sum[n]) <= tol * size[n] + kRounding * largest)) return false;
  // Potentials along the tree, then every branch against them.
  std::vector<double> p;
  Potentials(v, &p);
  largest = 0;
  for (double x : p) largest = std::fmax(largest, std::fabs(x));
  for (int32_t k = 0; k < branches_; ++k) {
    const double want = p[from_[k]] - p[to_[k]];
    if (!(std::fabs(v[k] - want) <=
          tol * (std::fabs(v[k]) + std::fabs(p[from_[k]]) + std::fabs(p[to_[k]])) +
              kRounding * largest))
      return false;
  }
  return true;
}

}  // namespace ref

// The kernel's sparse solution against a dense one of the other form of the
// same equations: the loop law round CycMat's loops instead of node
// potentials, eliminated by hand (dense_solve.cpp, the kernel's former
// solver). Random small circuits, random branch rows and random misses of
// Kirchhoff's laws in the present Vm and Am; the changes agree to 1e-10.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/env_number.h"
#include "tests/support/seeded_rng.h"
#include "sim/kernel/circuit_step.h"
#include "sim/kernel/sparse_system.h"
#include "tests/reference/dense_solve.h"
#include "tests/reference/engine_harness.h"

namespace {

// A connected circuit of n nodes and the ground: a tree of resistors, then
// elements of every kind between random nodes.
Netlist RandomCircuit(SeededRng& rng) {
  const int n = rng.Int(2, 9);
  auto node = [](int k) { return k == 0 ? std::string("0") : "n" + std::to_string(k); };
  std::string t = "V1 n1 0 5\n";
  int r = 0, c = 0, d = 0, i = 0;
  for (int k = 2; k <= n; ++k)
    t += "R" + std::to_string(++r) + " " + node(rng.Int(0, k - 1)) +
         " " + node(k) + " 100 alpha=0.004 rth=10 cth=1\n";
  const int extra = rng.Int(1, 2 * n);
  for (int e = 0; e < extra; ++e) {
    int a = rng.Int(0, n), b = rng.Int(0, n);
    if (a == b) b = (a + 1) % (n + 1);
    switch (rng.Below(4)) {
      case 0: t += "R" + std::to_string(++r) + " " + node(a) + " " + node(b) + " 47\n"; break;
      case 1: t += "C" + std::to_string(++c) + " " + node(a) + " " + node(b) + " 1m\n"; break;
      case 2: t += "D" + std::to_string(++d) + " " + node(a) + " " + node(b) + "\n"; break;
      default: t += "I" + std::to_string(++i) + " " + node(a) + " " + node(b) + " 1m\n"; break;
    }
  }
  t += ".thermometer TH1 R1\n.end\n";
  NetlistRead read = ParseNetlist(t);
  EXPECT_EQ(read.error, "") << t;
  return read.net;
}

// The loop form: current law at nodes 1..l, voltage law round every loop of
// C, the branch rows; unknowns the changes of v then of i.
bool DenseChanges(const TBlockPar& b, const std::vector<ref::LinearRow>& rows,
                  std::vector<double>* dv, std::vector<double>* di) {
  const int bCount = b.j + 1, nodes = b.l + 1, loops = bCount - b.l;
  const size_t n = 2 * static_cast<size_t>(bCount);
  std::vector<double> m(n * n, 0.0), rhs(n, 0.0);
  size_t row = 0;
  for (int node = 1; node < nodes; ++node, ++row)
    for (int k = 0; k < bCount; ++k) {
      m[row * n + bCount + k] = (*b.A)[k][node];
      rhs[row] -= (*b.A)[k][node] * b.Am[k];
    }
  for (int c = 0; c < loops; ++c, ++row)
    for (int k = 0; k < bCount; ++k) {
      m[row * n + k] = (*b.C)[k][c];
      rhs[row] -= (*b.C)[k][c] * b.Vm[k];
    }
  for (int k = 0; k < bCount; ++k, ++row) {
    m[row * n + k] = rows[k].dv;
    m[row * n + bCount + k] = rows[k].di;
    rhs[row] = rows[k].rhs;
  }
  if (!ref::SolveDense(m, rhs)) return false;
  dv->assign(rhs.begin(), rhs.begin() + bCount);
  di->assign(rhs.begin() + bCount, rhs.end());
  return true;
}

}  // namespace

TEST(SparseSolve, AgreesWithTheDenseLoopFormOnRandomCircuits) {
  const uint64_t seed = EnvSeed("PRADELIN_SEED", FreshSeed());
  SeededRng rng(seed);
  auto unit = [&] { return 0.5 + 1.5 * rng.Real(); };
  auto value = [&] { return -10 + 20 * rng.Real(); };
  int compared = 0;
  for (int round = 0; round < 200; ++round) {
    EngineHarness h(RandomCircuit(rng));
    ASSERT_TRUE(h.Prepare()) << h.error << " seed " << seed << " round " << round;
    TBlockPar& b = h.FilledBlock();
    ref::SparseSystem system(b);
    ref::CircuitStep step(b, system);
    const int n = h.Branches();
    // Present values near a solution of Kirchhoff's laws, but not on one.
    for (int k = 0; k < n; ++k) b.Vm[k] = value(), b.Am[k] = value() * 1e-3;
    std::vector<ref::LinearRow> rows(n);
    for (int k = 0; k < n; ++k)
      rows[k] = {(rng.Chance(0.5) ? 1 : -1) * unit(), (rng.Chance(0.5) ? 1 : -1) * unit() * 100,
                 value()};
    std::vector<double> dvDense, diDense, dvSparse, diSparse;
    if (!DenseChanges(b, rows, &dvDense, &diDense)) continue;  // singular by chance
    const std::vector<double> v0(b.Vm, b.Vm + n), i0(b.Am, b.Am + n);
    ASSERT_TRUE(step.Update(rows, &dvSparse, &diSparse)) << "seed " << seed << " round " << round;
    double size = 0;
    for (int k = 0; k < n; ++k) size = std::fmax(size, std::fmax(std::fabs(dvDense[k]), 100 * std::fabs(diDense[k])));
    for (int k = 0; k < n; ++k) {
      ASSERT_NEAR(dvSparse[k], dvDense[k], 1e-10 * size) << "seed " << seed << " round " << round;
      ASSERT_NEAR(100 * diSparse[k], 100 * diDense[k], 1e-10 * size) << "seed " << seed << " round " << round;
      EXPECT_DOUBLE_EQ(b.Vm[k], v0[k] + dvSparse[k]);
      EXPECT_DOUBLE_EQ(b.Am[k], i0[k] + diSparse[k]);
    }
    // The update leaves Kirchhoff's laws holding.
    EXPECT_TRUE(step.KirchhoffHolds(1e-12)) << "seed " << seed << " round " << round;
    ++compared;
  }
  EXPECT_GT(compared, 150);
}

TEST(SparseSolve, ASingularSystemIsTold) {
  // Two voltage sources in parallel: their rows fix one voltage twice.
  NetlistRead read = ParseNetlist("V1 1 0 5\nV2 1 0 6\nR1 1 0 10\n.thermometer TH1 R1\n.end\n");
  ASSERT_EQ(read.error, "");
  EngineHarness h(read.net);
  ASSERT_TRUE(h.Prepare()) << h.error;
  TBlockPar& b = h.FilledBlock();
  ref::SparseSystem system(b);
  ref::CircuitStep step(b, system);
  std::vector<ref::LinearRow> rows(h.Branches(), {1, -10, 0});
  rows[0] = {1, 0, 5};
  rows[1] = {1, 0, 6};
  std::vector<double> dv, di;
  EXPECT_FALSE(step.Update(rows, &dv, &di));
}

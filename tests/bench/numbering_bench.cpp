// Prints what node numbering costs at 1,000, 10,000 and 65,535 reduced
// components, deep (a chain that marking walks end to end) and wide
// (thousands of pins on one node), beside the literal scans where they can
// finish. Figures only; nothing is asserted on time.
// NUMBERING_BENCH_ORACLE=all also runs the oracle on the widest circuit
// (tens of seconds); the deepest has more than 9,999 nodes, which the
// literal walks cannot number.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/numbering/circuit_shapes.h"
#include "tests/numbering/literal_numbering.h"
#include "tests/numbering/numbering_run.h"
#include "tests/support/recording_port.h"
#include "tests/support/stack_thread.h"

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Best of `rounds` runs of the phase on a fresh copy of the arrays; the
// copying is not timed.
double FastMillis(const ReducedCircuit& c, int rounds, PhaseEnd* end) {
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    RunState run(ReducedCircuit::NewRecord());
    c.Into(run);
    RecordingPort port(run);
    const auto start = Clock::now();
    *end = NumberNodes(run, port);
    best = std::min(best, Millis(Clock::now() - start));
  }
  return best;
}

// The oracle, timed inside the run; on a thread with room for its depth.
NumberingResult LiteralRun(const ReducedCircuit& c, double* ms) {
  NumberingResult r;
  const bool ended = RunWithStack(
      [&] {
        r = RunNumbering(c, [&](RunState& run) {
          const auto start = Clock::now();
          const PhaseEnd end = LiteralNumberNodes(run);
          *ms = Millis(Clock::now() - start);
          return end;
        });
      },
      SIZE_T{512} << 20, 600000);
  EXPECT_TRUE(ended);
  return r;
}

struct Shape {
  const char* name;
  ReducedCircuit (*build)(int);
};

TEST(NumberingBench, NodeNumberingDeepAndWide) {
  const bool oracleEverywhere = [] {
    const char* v = std::getenv("NUMBERING_BENCH_ORACLE");
    return v && std::strcmp(v, "all") == 0;
  }();
  const Shape shapes[] = {{"deep", DeepChain},
                          {"wide", [](int n) { return WideFan(n); }},
                          {"crowd", [](int n) { return WideFan(n, true); }}};
  std::printf("%-5s %8s %12s %14s %9s\n", "shape", "elements", "phase ms", "literal ms", "ratio");
  for (const Shape& shape : shapes) {
    for (const int n : {1000, 10000, 65535}) {
      const ReducedCircuit c = shape.build(n);
      PhaseEnd end = PhaseEnd::kQuietly;
      const double fast = FastMillis(c, 5, &end);
      EXPECT_EQ(end, PhaseEnd::kGoOn) << shape.name << " " << n;
      const bool oracle = n <= 10000 || (oracleEverywhere && shape.build != DeepChain);
      if (!oracle) {
        std::printf("%-5s %8d %12.2f %14s %9s\n", shape.name, n, fast, "-", "-");
        continue;
      }
      double literal = 0;
      const NumberingResult expected = LiteralRun(c, &literal);
      EXPECT_EQ(expected.outcome, Outcome::kGoOn);
      EXPECT_EQ(Difference(RunNumbering(c, FastNumbering), expected), "");
      std::printf("%-5s %8d %12.2f %14.1f %8.0fx\n", shape.name, n, fast, literal,
                  literal / std::max(fast, 1e-3));
      std::fflush(stdout);
    }
  }
}

}  // namespace

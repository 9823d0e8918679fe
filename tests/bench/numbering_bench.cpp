// Prints what node numbering costs at 1,000, 10,000 and 65,535 reduced
// components, deep (a chain that marking walks end to end) and wide
// (thousands of pins on one node), beside the literal scans where they can
// finish; then circuit reduction and node numbering together, from the
// host's schematic, against their floor (module_floor.h) measured in the
// same run. Figures only; nothing is asserted on time.
// NUMBERING_BENCH_ORACLE=all also runs the oracle on the widest circuit
// (tens of seconds); the deepest has more than 9,999 nodes, which the
// literal walks cannot number. NUMBERING_BENCH_ROUNDS (5) sets how many
// rounds the best at 65,535 is taken from against the floor: on a shared
// machine 15 give steadier figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/bench_timing.h"
#include "host/env_number.h"
#include "host/module_table.h"
#include "host/param_block.h"
#include "module/module_state.h"
#include "tests/bench/module_floor.h"
#include "tests/engine/numbering/circuit_shapes.h"
#include "tests/engine/numbering/literal_numbering.h"
#include "tests/engine/numbering/numbering_run.h"
#include "tests/engine/reduction/reduction_oracle.h"
#include "tests/engine/reduction/stand_in_module.h"
#include "tests/support/recording_port.h"
#include "tests/support/stack_thread.h"

namespace {

// Best of `rounds` runs of the phase on a fresh copy of the arrays; the
// copying is not timed.
double FastMillis(const ReducedCircuit& c, int rounds, PhaseEnd* end) {
  double best = 1e300;
  for (int r = 0; r < rounds; ++r) {
    RunState run(ReducedCircuit::NewRecord());
    c.Into(run);
    RecordingPort port(run);
    const auto start = BenchClock::now();
    *end = NumberNodes(run, port);
    best = std::min(best, MillisSince(start));
  }
  return best;
}

// The oracle, timed inside the run; on a thread with room for its depth.
NumberingResult LiteralRun(const ReducedCircuit& c, double* ms) {
  NumberingResult r;
  const bool ended = RunWithStack(
      [&] {
        r = RunNumbering(c, [&](RunState& run) {
          const auto start = BenchClock::now();
          const PhaseEnd end = LiteralNumberNodes(run);
          *ms = MillisSince(start);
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
                  Ratio(literal, fast));
      std::fflush(stdout);
    }
  }
}

// The host's side of a circuit whose components each reduce to one element
// like themselves (the stand-in module in this executable): kinds, ranks,
// pin counts and pin links as in `shape`, so that reduction hands numbering
// exactly that circuit. Every two-pin component is of type "R", and every
// sixteenth names the one of half its rank as its controlling component,
// so that the dependent links have work too.
struct HostCircuit {
  DynArray<AComposant> parts;
  ModuleTable table;
  ParamBlock params;

  explicit HostCircuit(const ReducedCircuit& shape)
      : parts(static_cast<int64_t>(shape.parts.size())) {
    for (const uint32_t kind : {kGroundKind, kTestKind, kShortKind}) {
      table.Add(L"bench.exe", StandInModule::Get().Handle(), kind);
    }
    for (size_t k = 0; k < shape.parts.size(); ++k) {
      const RComposant& r = shape.parts[k];
      AComposant& c = parts[static_cast<int64_t>(k)];
      c.RComposant = r.RComposant;
      c.RNumCompo = r.RNumCompo;
      c.RangCompo = r.RangCompo;
      c.RNbBorn = r.RNbBorn;
      c.RBorne[0] = r.RBorne[0];
      c.RBorne[1] = r.RBorne[1];
      if (r.RNbBorn != 2) continue;
      c.RTypCompo[0] = L'R';
      if (k % 16 == 0 && r.RangCompo >= 2) {
        const std::wstring name = L"R" + std::to_wstring(r.RangCompo / 2);
        std::copy(name.begin(), name.end(), c.ADonne[1]);
      }
    }
    thermometer = shape.thermometer;
  }
  SharedVarDll Record() {
    auto rec = std::make_shared<TVarDll>();
    rec->PA = parts.Var();
    rec->PD = table.Var();
    rec->Parms = params.Var();
    rec->INbrComposant = static_cast<uint16_t>(parts.Length() - 1);
    rec->IPosDroit = static_cast<uint16_t>(thermometer);
    StandInModule::Get().Install(parts.Var(), {});
    return rec;
  }
  int32_t thermometer = 0;
};

using Phase = PhaseEnd (*)(RunState&, RunPort&);

PhaseEnd LiteralNumbering(RunState& run, RunPort&) { return LiteralNumberNodes(run); }

// Milliseconds of the floor, of reduction and of numbering after it, each
// the best of `rounds`; the floor runs in the same rounds, right before.
struct PhaseTimes {
  double floor = 1e300;
  double gest = 1e300;
  double reduce = 1e300;
  double number = 1e300;
};

PhaseTimes TimeBothPhases(HostCircuit& c, Phase reduce, Phase number, int rounds,
                          bool withFloor) {
  PhaseTimes best;
  for (int r = 0; r < rounds; ++r) {
    if (withFloor) {
      RunState alone(c.Record());
      const double floor = ModuleCallsAloneMs(alone.Var(), c.parts.Length());
      EXPECT_GE(floor, 0) << "the modules answer";
      if (floor >= 0) best.floor = std::min(best.floor, floor);
      best.gest = std::min(best.gest, FreshGestMs(c.parts.Length()));
    }
    RunState run(c.Record());
    RecordingPort port(run);
    const auto t0 = BenchClock::now();
    if (reduce(run, port) != PhaseEnd::kGoOn) {
      ADD_FAILURE() << "reduction";
      return best;
    }
    const auto t1 = BenchClock::now();
    // The literal walks need a deep stack; the thread's start is not timed.
    PhaseEnd end = PhaseEnd::kQuietly;
    double ms = 0;
    EXPECT_TRUE(RunWithStack(
        [&] {
          const auto t2 = BenchClock::now();
          end = number(run, port);
          ms = MillisSince(t2);
        },
        SIZE_T{512} << 20, 600000));
    EXPECT_EQ(end, PhaseEnd::kGoOn);
    EXPECT_GE(run.Branches, c.parts.Length() / 2);
    best.reduce = std::min(best.reduce, Millis(t1 - t0));
    best.number = std::min(best.number, ms);
  }
  return best;
}

// The goal is both phases within 1.5 times the floor at 65,535. Beside it,
// the time of Gest's fresh pages alone: under Wine on a virtual machine a
// first touch of a page costs microseconds, and numbering must touch all of
// Gest's, as the floor touches all of PR's.
TEST(NumberingBench, ReductionThenNumbering) {
  module::SetLangNum(9);
  StandInModule::Get().logCalls = false;
  std::printf("%-5s %8s %10s %10s %10s %10s %10s %8s %12s %8s\n", "shape", "elements",
              "floor ms", "(Gest ms)", "reduce ms", "number ms", "both ms", "/floor",
              "literal ms", "ratio");
  const Shape shapes[] = {{"deep", DeepChain}, {"wide", [](int n) { return WideFan(n); }}};
  const int rounds =
      static_cast<int>(std::clamp(EnvNumber("NUMBERING_BENCH_ROUNDS", 5), 1.0, 1000.0));
  for (const Shape& shape : shapes) {
    for (const int n : {1000, 10000, 65535}) {
      HostCircuit c(shape.build(n));
      const PhaseTimes t = TimeBothPhases(c, ReduceCircuit, NumberNodes, n > 10000 ? rounds : 5,
                                          true);
      const double both = t.reduce + t.number;
      std::printf("%-5s %8d %10.2f %10.2f %10.2f %10.2f %10.2f %7.2fx", shape.name, n, t.floor,
                  t.gest, t.reduce, t.number, both, Ratio(both, t.floor));
      if (n > 10000) {
        std::printf(" %12s %8s\n", "-", "-");
        continue;
      }
      const PhaseTimes literal = TimeBothPhases(c, OracleReduceCircuit, LiteralNumbering, 1, false);
      const double literalBoth = literal.reduce + literal.number;
      std::printf(" %12.1f %7.0fx\n", literalBoth, Ratio(literalBoth, both));
      std::fflush(stdout);
    }
  }
  StandInModule::Get().logCalls = true;
}

}  // namespace

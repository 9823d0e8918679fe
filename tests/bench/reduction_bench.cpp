// Circuit reduction at 1,000, 10,000 and 65,535 schematic components, wide
// (every resistor's pin 0 linked to pin 0 of the last one) and deep (a
// chain), against the literal scans where they finish in reasonable time.
// Prints figures; checks only that the work was done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "tests/support/bench_timing.h"
#include "host/kinds.h"
#include "host/module_table.h"
#include "host/param_block.h"
#include "engine/engine_phases.h"
#include "engine/reduction/reduction_steps.h"
#include "module/dyn_array.h"
#include "module/module_state.h"
#include "tests/bench/module_floor.h"
#include "tests/engine/reduction/reduction_oracle.h"
#include "tests/engine/reduction/stand_in_module.h"
#include "tests/support/recording_port.h"

namespace {

enum class Shape { kWide, kDeep };

// The host's schematic, built in one allocation: a ground, then resistors
// R1, R2, ... ; every sixteenth resistor is controlled by an earlier one.
// Wide: the last resistor is the hub, where a scan from index 0 finds it
// last; every other pin 1 goes to the ground.
struct BenchCircuit {
  DynArray<AComposant> parts;
  ModuleTable table;
  ParamBlock params;

  BenchCircuit(int n, Shape shape) : parts(n) {
    table.Add(L"bench.exe", StandInModule::Get().Handle(), kind::kGround);
    table.Add(L"bench.exe", StandInModule::Get().Handle(), kind::kResistor);
    parts[0].RComposant = kind::kGround;
    parts[0].RNbBorn = 1;
    parts[0].RangCompo = 1;
    for (int i = 1; i < n; ++i) {
      AComposant& c = parts[i];
      c.RComposant = kind::kResistor;
      c.RTypCompo[0] = L'R';
      c.RangCompo = static_cast<uint16_t>(i);
      c.RNumCompo = 1;
      c.RNbBorn = 2;
      if (i % 16 == 0) {
        const std::wstring name = L"R" + std::to_wstring(i / 2);
        std::copy(name.begin(), name.end(), c.ADonne[1]);
      }
    }
    for (int i = 1; i < n; ++i) {
      if (shape == Shape::kWide) {
        Link(i, 0, i == n - 1 ? 1 : n - 1, 0);
        Link(i, 1, 0, 0);
      } else {
        Link(i, 0, i - 1, i == 1 ? 0 : 1);
        Link(i, 1, i + 1 < n ? i + 1 : 0, 0);
      }
    }
  }
  void Link(int from, int pin, int to, int toPin) {
    TBorne& l = parts[from].RBorne[pin];
    l.LComposant = parts[to].RComposant;
    l.LRangCompo = parts[to].RangCompo;
    l.LBorne = static_cast<uint8_t>(toPin);
  }
};

SharedVarDll RecordFor(BenchCircuit& c) {
  auto rec = std::make_shared<TVarDll>();
  rec->PA = c.parts.Var();
  rec->PD = c.table.Var();
  rec->Parms = c.params.Var();
  rec->INbrComposant = static_cast<uint16_t>(c.parts.Length() - 1);
  StandInModule::Get().Install(c.parts.Var(), {});
  return rec;
}

// Milliseconds of one phase run; best of `repeat`.
double TimeReduction(BenchCircuit& c, PhaseEnd (*phase)(RunState&, RunPort&), int repeat) {
  double best = 1e300;
  for (int k = 0; k < repeat; ++k) {
    RunState run(RecordFor(c));
    RecordingPort port(run);
    const auto t0 = BenchClock::now();
    const PhaseEnd end = phase(run, port);
    const auto t1 = BenchClock::now();
    EXPECT_EQ(end, PhaseEnd::kGoOn) << std::string(run.s1.begin(), run.s1.end());
    EXPECT_EQ(run.PR.Length(), c.parts.Length());
    EXPECT_NE(run.PR[c.parts.Length() - 1].RBorne[1].LComposant, 0u) << "links were copied";
    best = std::min(best, Millis(t1 - t0));
  }
  return best;
}

// Where the time goes at the largest size, step by step (names with the
// one pass that indexes the schematic for both kinds of link), beside the floor
// (the module calls with their lookups, alone) and the two GetProcAddress
// calls per component that the module look-up must make.
TEST(ReductionBench, StepsAt65535) {
  StandInModule::Get().logCalls = false;
  const HMODULE self = GetModuleHandleW(nullptr);
  const auto g0 = BenchClock::now();
  void* entry = nullptr;
  for (int i = 0; i < 65535; ++i) {
    entry = reinterpret_cast<void*>(GetProcAddress(self, "RInCompo"));
    entry = reinterpret_cast<void*>(GetProcAddress(self, "InitParCompo"));
  }
  const double lookUps = MillisSince(g0);
  ASSERT_NE(entry, nullptr);
  std::printf("%-6s %10s %12s %10s %10s %10s %16s\n", "shape", "floor ms", "modules ms",
              "names ms", "pins ms", "/floor", "(look-ups ms)");
  for (const Shape shape : {Shape::kWide, Shape::kDeep}) {
    BenchCircuit c(65535, shape);
    double best[3] = {1e300, 1e300, 1e300};
    double floor = 1e300;
    for (int k = 0; k < 3; ++k) {
      {
        RunState alone(RecordFor(c));
        const double f = ModuleCallsAloneMs(alone.Var(), c.parts.Length());
        EXPECT_GE(f, 0) << "the modules answer";
        if (f >= 0) floor = std::min(floor, f);
      }
      RunState run(RecordFor(c));
      RecordingPort port(run);
      ReductionScratch scratch;
      const auto t0 = BenchClock::now();
      ReadStartParameters(run);
      run.AiRi.SetLength(c.parts.Length());
      ASSERT_EQ(ReduceComponents(run, port, scratch), PhaseEnd::kGoOn);
      const auto t1 = BenchClock::now();
      run.PR.GrowTo(run.Var().JNbrComposant);
      run.Var().JNbrComposant = static_cast<uint16_t>(run.Var().JNbrComposant - 1);
      const DependentNames names = ReadDependentNames(run, scratch);
      const SchematicIndex index(run.Var().PA, run.Var().INbrComposant, names.keys);
      ResolveDependentLinks(run, names, index);
      const auto t2 = BenchClock::now();
      ASSERT_EQ(CopyPinLinks(run, index), PhaseEnd::kGoOn);
      const auto t3 = BenchClock::now();
      best[0] = std::min(best[0], Millis(t1 - t0));
      best[1] = std::min(best[1], Millis(t2 - t1));
      best[2] = std::min(best[2], Millis(t3 - t2));
    }
    std::printf("%-6s %10.2f %12.2f %10.2f %10.2f %9.2fx %16.2f\n",
                shape == Shape::kWide ? "wide" : "deep", floor, best[0], best[1], best[2],
                Ratio(best[0] + best[1] + best[2], floor), lookUps);
  }
  StandInModule::Get().logCalls = true;
}

TEST(ReductionBench, ReductionTimeBySizeAndShape) {
  module::SetLangNum(9);
  StandInModule::Get().logCalls = false;
  std::printf("%-6s %10s %12s %14s %10s\n", "shape", "components", "indexed ms", "literal ms",
              "ratio");
  for (const Shape shape : {Shape::kWide, Shape::kDeep}) {
    for (const int n : {1000, 10000, 65535}) {
      BenchCircuit c(n, shape);
      const double fast = TimeReduction(c, ReduceCircuit, 3);
      const char* name = shape == Shape::kWide ? "wide" : "deep";
      // The literal scans grow with the square: minutes at 65,535.
      if (n <= 10000) {
        const double literal = TimeReduction(c, OracleReduceCircuit, 1);
        std::printf("%-6s %10d %12.2f %14.2f %9.0fx\n", name, n, fast, literal, Ratio(literal, fast));
      } else {
        std::printf("%-6s %10d %12.2f %14s %10s\n", name, n, fast, "(skipped)", "");
      }
      std::fflush(stdout);
    }
  }
  StandInModule::Get().logCalls = true;
}

}  // namespace

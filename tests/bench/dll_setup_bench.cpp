// A run's set-up over the largest schematics (1,000, 10,000 and 65,535
// components), through the DLL: Power on to the first display message.
// Beside it, on the same host arrays with the same component module and
// kernel, the literal phases in-process (the reduction oracle, the literal
// numbering, then set-up) and the product's own phases in-process. The
// measured circuit is a series loop of up to 1,000 components; the others
// stand outside it in pairs, as a large schematic's other circuits do.
// Figures only; nothing is asserted on time.
#include <gtest/gtest.h>
#include <windows.h>
// needs windows.h first
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "host/bench.h"
#include "tests/support/bench_timing.h"
#include "host/pump.h"
#include "engine/engine_phases.h"
#include "module/host_messages.h"
#include "module/module_state.h"
#include "tests/engine/numbering/literal_numbering.h"
#include "tests/engine/reduction/reduction_oracle.h"
#include "tests/support/recording_port.h"
#include "tests/support/stack_thread.h"

namespace {

// Ground, source, `loop` - 3 resistors and the thermometer in one series
// loop; then resistors in parallel pairs up to `n` components.
int BuildSchematic(Schematic& s, int n, int loop) {
  const int g = s.Add(kind::kGround, L"GND", 1, 1, 0);
  const int v = s.Add(kind::kSource, L"V", 1, 2);
  const int t = s.Add(kind::kThermometer, L"TH", 1, 2);
  uint16_t rank = 1;
  int prev = v;
  for (int k = 3; k < loop; ++k) {
    const int r = s.Add(kind::kResistor, L"R", rank++, 2);
    s.Wire(prev, 1, r, 0);
    prev = r;
  }
  s.Wire(prev, 1, t, 0);
  s.Wire(t, 1, g, 0);
  s.Wire(v, 0, g, 0);
  while (s.Length() < n) {
    const int a = s.Add(kind::kResistor, L"R", rank++, 2);
    if (s.Length() == n) break;
    const int b = s.Add(kind::kResistor, L"R", rank++, 2);
    s.Wire(a, 0, b, 0);
    s.Wire(a, 1, b, 1);
  }
  return t;
}

// Time of the first WM_AFFMESTD the window receives.
class FirstDisplay {
 public:
  explicit FirstDisplay(HWND w) : w_(w) {
    SetWindowSubclass(w_, Proc, 3, reinterpret_cast<DWORD_PTR>(this));
  }
  ~FirstDisplay() {
    if (IsWindow(w_)) RemoveWindowSubclass(w_, Proc, 3);
  }
  bool seen = false;
  BenchClock::time_point at;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR p) {
    auto* self = reinterpret_cast<FirstDisplay*>(p);
    if (m == WM_AFFMESTD && !self->seen) {
      self->seen = true;
      self->at = BenchClock::now();
    }
    if (m == WM_NCDESTROY) RemoveWindowSubclass(h, Proc, 3);
    return DefSubclassProc(h, m, wp, lp);
  }
  HWND w_;
};

using Phases = PhaseEnd (*)(RunState&, RunPort&);

PhaseEnd LiteralPhases(RunState& run, RunPort& port) {
  PhaseEnd end = OracleReduceCircuit(run, port);
  if (end == PhaseEnd::kGoOn) end = LiteralNumberNodes(run);
  if (end == PhaseEnd::kGoOn) end = SetUpSolver(run, port);
  return end;
}

PhaseEnd ProductPhases(RunState& run, RunPort& port) {
  PhaseEnd end = ReduceCircuit(run, port);
  if (end == PhaseEnd::kGoOn) end = NumberNodes(run, port);
  if (end == PhaseEnd::kGoOn) end = SetUpSolver(run, port);
  return end;
}

// In this process, over the bench's arrays; on a thread with room for the
// literal walks. Freeing the run's arrays is not timed.
double InProcess(Bench& b, int thermo, Phases phases, PhaseEnd* end) {
  auto rec = std::make_shared<TVarDll>();
  rec->PA = b.schematic.Var();
  rec->PD = b.table.Var();
  rec->Parms = b.params.Var();
  rec->INbrComposant = b.schematic.LastIndex();
  rec->IPosDroit = static_cast<uint16_t>(thermo);
  double ms = -1;
  b.Script(LoadedComponentModule(), ComponentScript());
  const bool done = RunWithStack(
      [&] {
        auto run = std::make_unique<RunState>(rec);
        RecordingPort port(*run);
        const auto t0 = BenchClock::now();
        *end = phases(*run, port);
        ms = Millis(BenchClock::now() - t0);
      },
      SIZE_T{256} << 20, 600000);
  EXPECT_TRUE(done);
  return ms;
}

// Power on to the first display message, through the DLL.
double ThroughDll(Bench& b, const ThermoWindow& w) {
  b.Script(LoadedComponentModule(), ComponentScript());
  FirstDisplay first(w.hwnd());
  b.host.Clear();
  const auto t0 = BenchClock::now();
  w.ClickPower();
  const Wait shown = PumpUntil([&] { return first.seen; }, 600000, "the first display");
  EXPECT_TRUE(shown) << shown.report;
  EXPECT_TRUE(b.host.WaitForMessage(WM_HOST_RUNSTATE, 0, 60000)) << b.host.Tail();
  return shown ? Millis(first.at - t0) : -1;
}

TEST(DllSetupBench, LargestSchematicsThroughTheDllBesideTheLiteralPhases) {
  ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
  module::SetKernelLib(LoadedKernel().Handle());
  std::printf("%10s %8s %12s %14s %14s %9s %9s\n", "components", "in loop", "DLL ms", "literal ms",
              "phases ms", "lit/DLL", "DLL/ph");
  for (const int n : {1000, 10000, 65535}) {
    const int loop = std::min(n, 1000);
    Bench bench;
    bench.AddComponentModule({kind::kGround, kind::kSource, kind::kResistor, kind::kThermometer});
    bench.AddKernel();
    bench.AddProduct();
    const int thermo = BuildSchematic(bench.schematic, n, loop);
    bench.PElectro();
    ThermoWindow w;
    ASSERT_TRUE(bench.Open(thermo, &w));
    w.TypeEndTime(L"00:00:00:000001");  // ends after the first display
    const double dll = ThroughDll(bench, w);
    PhaseEnd literalEnd = PhaseEnd::kQuietly, phasesEnd = PhaseEnd::kQuietly;
    const double literal = InProcess(bench, thermo, LiteralPhases, &literalEnd);
    const double phases = InProcess(bench, thermo, ProductPhases, &phasesEnd);
    EXPECT_EQ(literalEnd, PhaseEnd::kGoOn) << n;
    EXPECT_EQ(phasesEnd, PhaseEnd::kGoOn) << n;
    std::printf("%10d %8d %12.1f %14.1f %14.1f %8.2fx %8.2fx\n", n, loop, dll, literal, phases,
                Ratio(literal, dll), Ratio(dll, phases));
    std::fflush(stdout);
  }
  module::SetKernelLib(nullptr);
}

}  // namespace

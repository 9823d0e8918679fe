// What one display step of the loop costs on this machine, beside what its
// kernel lock round trips alone cost, measured side by side in one run.
// Figures only; nothing is asserted on time.
#include <cstdio>

#include "tests/support/bench_timing.h"
#include "engine/loop/ano_buffer.h"
#include "tests/engine/loop/loop_fixture.h"

namespace {

class LoopBench : public LoopTest {};

TEST_F(LoopBench, DisplayStepAgainstItsLockRoundTrips) {
  constexpr int kSteps = 200;
  for (const int branches : {1, 10, 100}) {
    const LoopShape shape = BranchesOnly(branches, 4, 2);
    port.displays.clear();
    port.stop = false;
    port.stopAfterDisplays = kSteps;
    Prepare(script, shape);
    const auto start = BenchClock::now();
    ASSERT_EQ(RunPrepared(), Ended::kStoppedAtSafePoint);
    const double step = MicrosSince(start) / kSteps;
    ASSERT_EQ(port.displays.size(), static_cast<size_t>(kSteps));
    ASSERT_EQ(Count(kKitFuncCompo), kSteps * 2 * branches);

    const int callsPerStep = 1 + 2 * branches;
    const HANDLE lock = run.hMutex;
    BenchLockWaits waits;
    const double roundTrip = MicrosPerCall(2000, [&](int) {
      if (waits.Take(lock)) ReleaseMutex(lock);
    });
    ASSERT_EQ(waits.Missed(), 0) << "the kernel lock was not obtained";
    const double ano = MicrosPerCall(20000, [](int) { AnoBuffer b; (void)b.Text(); });
    std::printf("%3d branches: display step %8.1f us (%d kernel calls); lock round trips "
                "%8.1f us (%.1f us each); Ano buffer %.2f us; lock share %.0f%%\n",
                branches, step, callsPerStep, roundTrip * callsPerStep, roundTrip, ano,
                100.0 * Ratio(roundTrip * callsPerStep, step));
  }
}

}  // namespace

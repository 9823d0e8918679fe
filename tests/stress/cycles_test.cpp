// Many Power cycles and many windows on one host: afterwards the process's
// handles, GDI and USER objects, private bytes and threads are back where
// they started.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "host/bench.h"
#include "host/pump.h"
#include "tests/support/seeded_rng.h"
#include "module/host_messages.h"
#include "tests/support/process_counters.h"
#include "tests/stress/stress_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Both tests follow one pattern: warm up, take the counters, repeat the cycle many times, take the
// counters again and compare. Each test gets its own Bench.
class Cycles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
    thermo = bench.StandardSetup();
    bench.PElectro();
  }
  // A default script except for the delay, so that runs spend varying time inside the kernel.
  KernelScript Delayed(uint32_t ms) {
    KernelScript k;
    k.Data().DelayMs = ms;
    return k;
  }
  // Logs of the host and of the stand-ins given back, runs out of the kernel.
  ProcessCounters Settled(uint32_t threads) {
    bench.Script(LoadedKernel(), KernelScript());
    bench.Script(LoadedComponentModule(), ComponentScript());
    bench.host.Buffers().DropFreed();
    // Looked at before Clear, as in the cycle loop below, so that nothing is discarded unseen.
    EXPECT_TRUE(bench.host.Faults().empty());
    bench.host.Clear();
    PumpUntil([] { return LoadedKernel().Busy() == 0; }, 5000, "runs out of the kernel");
    WaitForThreads(threads, 5000);
    PumpFor(50);
    return ReadProcessCounters();
  }
  Bench bench;
  int thermo = 0;
};

// One Power cycle: on, a random while, maybe Pause and back, off.
::testing::AssertionResult Cycle(Bench& b, const ThermoWindow& w, SeededRng& rng) {
  if (Wait on = b.PowerOn(w); !on) return ::testing::AssertionFailure() << on.report;
  PumpFor(rng.Below(4));
  // 0 leaves Pause alone, 1 presses it and releases it again, and any other value goes to Power
  // off with Pause still pressed.
  const int pause = rng.Below(4);
  if (pause != 0) {
    w.ClickPause();
    PumpFor(rng.Below(3));
    if (pause == 1) w.ClickPause();  // otherwise Power off while paused
  }
  if (Wait off = b.PowerOff(w); !off) return ::testing::AssertionFailure() << off.report;
  // Pause is checked as well, because some cycles switch off while paused and Power off has to
  // release both buttons.
  if (w.IsPowerOn() || w.IsPauseOn())
    return ::testing::AssertionFailure() << "buttons still pressed after Power off";
  return ::testing::AssertionSuccess();
}

TEST_F(Cycles, PowerCyclesWithRandomPausesAndDelaysLeaveTheCountersAlone) {
  const uint64_t seed = StressSeed("power cycles");
  const int cycles = StressCount("PRADELIN_STRESS_CYCLES", 1000);
  SeededRng rng(seed);
  ThermoWindow w;
  ASSERT_TRUE(bench.Open(thermo, &w));
  // Memory and handles that are set up once, on first use, should exist before the baseline is
  // taken, or they would look like growth.
  for (int k = 0; k < 20; ++k) ASSERT_TRUE(Cycle(bench, w, rng)) << "warm-up " << k;
  // The baseline accepts the threads present now; the second reading waits for that same number.
  const ProcessCounters before = Settled(ThreadsOfThisProcess());
  const auto t0 = Clock::now();
  for (int k = 0; k < cycles; ++k) {
    // Besides changing the delay, the new script empties the kernel's log every 50 cycles, so it
    // stays short during a long run.
    if (k % 50 == 0) bench.Script(LoadedKernel(), Delayed(rng.Below(4)));
    ASSERT_TRUE(Cycle(bench, w, rng)) << "cycle " << k << " of seed " << seed;
    // True after cycles 99, 199 and so on. Freed buffers and the host's log are dropped here, so
    // they do not pile up until the end.
    if (k % 100 == 99) {
      bench.host.Buffers().DropFreed();
      ASSERT_TRUE(bench.host.Faults().empty()) << "cycle " << k;
      bench.host.Clear();
    }
  }
  // Taken before Settled, whose waits would otherwise count towards the time per cycle.
  const double took = SecondsSince(t0);
  const ProcessCounters after = Settled(before.threads);
  std::printf("[power cycles] %d cycles in %.1f s (%.1f ms each)\n  before: %s\n  after:  %s\n",
              cycles, took, took * 1000 / cycles, before.Text().c_str(), after.Text().c_str());
  EXPECT_EQ(CountersGrown(before, after), "") << "seed " << seed;
}

TEST_F(Cycles, OpeningAndClosingWindowsLeavesTheCountersAlone) {
  const int cycles = StressCount("PRADELIN_STRESS_WINDOWS", 300);
  auto openClose = [&](int k) -> ::testing::AssertionResult {
    ThermoWindow w;
    if (Wait open = bench.Open(thermo, &w); !open)
      return ::testing::AssertionFailure() << "cycle " << k << ": " << open.report;
    w.Close();
    // Waits until the window is really gone, so that consecutive windows do not overlap.
    if (Wait gone = PumpUntil([&] { return !w.IsOpen(); }, 2000, "window closed"); !gone)
      return ::testing::AssertionFailure() << "cycle " << k << ": " << gone.report;
    return ::testing::AssertionSuccess();
  };
  for (int k = 0; k < 10; ++k) ASSERT_TRUE(openClose(k));
  const ProcessCounters before = Settled(ThreadsOfThisProcess());
  const auto t0 = Clock::now();
  for (int k = 0; k < cycles; ++k) ASSERT_TRUE(openClose(k));
  const double took = SecondsSince(t0);
  // Emptied before the second reading, so that the bench's entries for closed windows are not
  // counted as growth.
  bench.windows.clear();  // every one is closed
  const ProcessCounters after = Settled(before.threads);
  std::printf("[window cycles] %d open/close in %.1f s\n  before: %s\n  after:  %s\n", cycles, took,
              before.Text().c_str(), after.Text().c_str());
  EXPECT_EQ(CountersGrown(before, after), "");
}

}  // namespace

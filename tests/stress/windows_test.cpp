// Eight thermometers running at once over one kernel: every run holds the
// kernel's lock in its calls, ends by time, and its window received every
// display step.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "host/bench.h"
#include "host/pump.h"
#include "module/host_messages.h"
#include "tests/stress/eight_windows.h"
#include "tests/support/process_counters.h"

namespace {

constexpr int kWindows = EightWindows::kCount;
// A display step of 1/1024 s keeps the shown time exact: 2 s end after 2048 steps.
constexpr double kDisplaySpan = 30.0 / 1024;
constexpr int kSteps = 2048;

TEST(EightWindows, RunAtOnceSharingTheKernelLockAndEndByTime) {
  ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
  Bench bench;
  const int thermo = bench.StandardSetup();
  bench.params[param::kDisplaySpan] = kDisplaySpan;
  bench.params[param::kSolver] = 2.0;  // one CalCirLin per display step
  bench.params[param::kJournal] = 0.0;
  KernelScript k;
  k.Data().ProbeLock = 1;
  k.Temperature(thermo, 20.0, 0.01);
  ASSERT_TRUE(bench.Script(LoadedKernel(), k));
  bench.PElectro();
  EightWindows w;
  ASSERT_TRUE(w.Open(bench, static_cast<uint16_t>(thermo), L"00:00:02:000000"));
  const uint32_t threadsIdle = ThreadsOfThisProcess();
  w.PowerOn(bench);
  PumpFor(100);
  const uint32_t threadsRunning = ThreadsOfThisProcess();
  const Wait ended = w.WaitEnded(bench, int64_t{kWindows} * kSteps, 10000);
  ASSERT_TRUE(ended) << ended.report;
  PumpFor(50);
  const auto calls = LoadedKernel().Calls(kKitCalCirLin);
  std::map<uint32_t, int> perThread;
  int unlocked = 0;
  for (const KitKernelCall& c : calls) {
    ++perThread[c.ThreadId];
    if (c.LockHeld != 1) ++unlocked;
  }
  std::printf(
      "[eight windows] %d runs of %d display steps in %.1f s; %zu kernel calls on %zu "
      "threads, %d without the lock; process threads %u idle, %u running\n",
      kWindows, kSteps, w.Seconds(), calls.size(), perThread.size(), unlocked, threadsIdle,
      threadsRunning);
  w.ExpectEndedByTime(bench, kSteps);
  EXPECT_EQ(perThread.size(), static_cast<size_t>(kWindows));
  for (const auto& [thread, n] : perThread) EXPECT_EQ(n, kSteps) << "thread " << thread;
  EXPECT_EQ(unlocked, 0);
}

}  // namespace

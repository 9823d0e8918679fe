// Eight thermometers running at once over one kernel: every run holds the
// kernel's lock in its calls, ends by time, and its window received every
// display step.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "host/kit/bench.h"
#include "host/kit/pump.h"
#include "plugin/host_messages.h"
#include "tests/stress/process_counters.h"
#include "tests/stress/stress_support.h"

namespace {

constexpr int kWindows = 8;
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
  std::vector<ThermoWindow> w(kWindows);
  std::vector<std::unique_ptr<DisplayCounter>> shown;
  for (auto& one : w) {
    ASSERT_TRUE(bench.Open(thermo, &one));
    one.TypeEndTime(L"00:00:02:000000");
    shown.push_back(std::make_unique<DisplayCounter>(one.hwnd()));
  }
  bench.host.Clear();
  const auto t0 = std::chrono::steady_clock::now();
  const uint32_t threadsIdle = ThreadsOfThisProcess();
  for (auto& one : w) one.ClickPower();
  PumpFor(100);
  const uint32_t threadsRunning = ThreadsOfThisProcess();
  const Wait ended = RunsEnd(bench.host, shown, kWindows, int64_t{kWindows} * kSteps, 10000);
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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
      kWindows, kSteps, took, calls.size(), perThread.size(), unlocked, threadsIdle,
      threadsRunning);
  EXPECT_EQ(bench.host.Count(WM_HOST_RUNSTATE, 1), kWindows);
  EXPECT_EQ(bench.host.Count(WM_HOST_RUNSTATE, 0), kWindows);
  for (int i = 0; i < kWindows; ++i) {
    EXPECT_EQ(shown[i]->Count(), kSteps) << "window " << i;
    const ThermoState s = ReadState(w[i]);
    EXPECT_EQ(s.status0.rfind(L"End ", 0), 0u) << "window " << i;
    EXPECT_FALSE(s.powerOn) << "window " << i;
  }
  EXPECT_EQ(perThread.size(), static_cast<size_t>(kWindows));
  for (const auto& [thread, n] : perThread) EXPECT_EQ(n, kSteps) << "thread " << thread;
  EXPECT_EQ(unlocked, 0);
}

}  // namespace

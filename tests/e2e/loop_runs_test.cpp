// Whole runs through Pradelin.dll, with every phase before the loop: the end
// by time, two windows sharing the kernel, Pause and Power off while a run is
// inside the kernel, component data carried to CalCompo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "host/bench.h"
#include "tests/support/scenario.h"
#include "host/text.h"
#include "module/host_messages.h"
#include "tests/support/lock_probe.h"

namespace {

int Branches(const std::vector<KitKernelCall>& funcCompo) {
  std::set<int32_t> b;
  for (const KitKernelCall& c : funcCompo) b.insert(c.b);
  return static_cast<int>(b.size());
}

TEST(LoopRuns, EndByTimeWithItsReadingsJournalAndKernelCalls) {
  Scenario s = Scenario::ThreeComponents();
  s.kernel.Temperature(s.ThermometerIndex(), 21.5, 1.0);
  // The end line follows WM_HOST_RUNSTATE 0.
  s.actions = {Act::TypeEndTime(L"00:00:00:350000"), Act::PowerOn(), Act::WaitRunState(1),
               Act::WaitRunState(0, 10000),
               Act::WaitJournal(L"0101;Pradelin.dll;End ", kLineStartEnd)};
  const Outcome o = RunScenario(s);
  ASSERT_TRUE(o.ok) << o.report;
  const auto newton = o.KernelCalls(kKitNewton);
  ASSERT_EQ(newton.size(), 3u);
  double t = 3.0 / 30;
  for (const KitKernelCall& n : newton) {
    EXPECT_EQ(n.Dxt, t);
    EXPECT_EQ(n.iB, 1);
    t += 3.0 / 30;
  }
  const auto func = o.KernelCalls(kKitFuncCompo);
  const int branches = Branches(func);
  EXPECT_GE(branches, 1);
  EXPECT_EQ(static_cast<int>(func.size()), 3 * 2 * branches);
  EXPECT_EQ(o.window.celsius, L"+23.5");
  EXPECT_EQ(o.window.kelvin, L"+296.65");
  EXPECT_EQ(o.window.bar, 124);
  EXPECT_FALSE(o.window.powerOn);
  EXPECT_EQ(o.window.status0.rfind(L"End ", 0), 0u) << Narrow(o.window.status0);
  const auto points = o.JournalTexts(kLinePoint);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_NE(points[0].find(L":Time reached "), std::wstring::npos) << Narrow(points[0]);
  const auto ends = o.JournalTexts(kLineStartEnd);
  ASSERT_EQ(ends.size(), 2u);  // the start line, then the end line
  EXPECT_EQ(ends[1], L"0101;Pradelin.dll;" + o.window.status0);
  EXPECT_EQ(o.Count(WM_HOST_RUNSTATE, 0), 1);
  EXPECT_TRUE(o.faults.empty());
}

TEST(LoopRuns, DataThatComponentsKeepInTheirRecordsReachesTheirCalCompoUnchanged) {
  Scenario s = Scenario::ThreeComponents();
  ComponentUse use;
  use.kinds = {kind::kGround, kind::kSource, kind::kThermometer};
  RComposant& r = use.script.Default().Reduced[0];
  for (int k = 0; k < 80; ++k) r.RDonne[k] = static_cast<uint8_t>(k * 3 + 1);
  r.Sens = -7;
  r.Rien1[0] = 0x11, r.Rien1[1] = 0x22, r.Rien1[2] = 0x33;
  r.Rien2 = 0x5A5A1234;
  for (int k = 0; k < 14; ++k) r.Rien3[k] = static_cast<uint8_t>(0xC0 + k);
  for (TBorne& b : r.RBorne) {
    std::memcpy(b.Reserve0, "\x01\x02\x03\x04", 4);
    b.Reserve11 = 0xEE;
  }
  s.modules = {use};
  s.kernel.Data().CallCalCompo = 1;
  s.actions = {Act::TypeEndTime(L"00:00:00:150000"), Act::PowerOn(), Act::WaitRunState(1),
               Act::WaitRunState(0, 10000)};
  const Outcome o = RunScenario(s);
  ASSERT_TRUE(o.ok) << o.report;
  int seen = 0;
  for (const KitComponentCall& c : o.components) {
    if (c.Entry != kKitCalCompo) continue;
    ASSERT_TRUE(c.SeenValid) << Narrow(c.Fault);
    ++seen;
    EXPECT_EQ(std::memcmp(c.Seen.RDonne, r.RDonne, 80), 0);
    EXPECT_EQ(c.Seen.Sens, r.Sens);
    EXPECT_EQ(std::memcmp(c.Seen.Rien1, r.Rien1, 3), 0);
    EXPECT_EQ(c.Seen.Rien2, r.Rien2);
    EXPECT_EQ(std::memcmp(c.Seen.Rien3, r.Rien3, 14), 0);
    for (const TBorne& b : c.Seen.RBorne) {
      EXPECT_EQ(std::memcmp(b.Reserve0, "\x01\x02\x03\x04", 4), 0);
      EXPECT_EQ(b.Reserve11, 0xEE);
    }
  }
  const auto func = o.KernelCalls(kKitFuncCompo);
  EXPECT_GT(seen, 0) << "no CalCompo call to look at";
  EXPECT_EQ(seen, static_cast<int>(func.size())) << "every FuncCompo call reached a CalCompo";
  for (const KitKernelCall& f : func) EXPECT_EQ(f.CalledCalCompo, 1) << Narrow(f.Fault);
}

class LoopBench : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
    thermo = bench.StandardSetup();
    kernel = &LoadedKernel();
    bench.PElectro();
  }
  HANDLE KernelLock() {
    auto mathLock = reinterpret_cast<uint64_t (*)()>(
        reinterpret_cast<void*>(GetProcAddress(kernel->Handle(), "MathLock")));
    return reinterpret_cast<HANDLE>(mathLock());
  }
  int Calls() const { return static_cast<int>(kernel->Calls().size()); }

  Bench bench;
  KernelModule* kernel = nullptr;
  int thermo = 0;
};

TEST_F(LoopBench, TwoWindowsTakeTurnsInTheKernelAndBothEndByTime) {
  constexpr uint32_t kDelay = 10;
  KernelScript s;
  s.Data().DelayMs = kDelay;
  s.Data().ProbeLock = 1;
  ASSERT_TRUE(kernel->Script(s));
  ThermoWindow a, b;
  ASSERT_TRUE(bench.Open(thermo, &a));
  ASSERT_TRUE(bench.Open(thermo, &b));
  a.TypeEndTime(L"00:00:00:350000");
  b.TypeEndTime(L"00:00:00:350000");
  ASSERT_TRUE(bench.PowerOn(a));
  ASSERT_TRUE(bench.PowerOn(b));
  const Wait both = bench.host.WaitForMessage(WM_HOST_RUNSTATE, 0, 20000, 2);
  ASSERT_TRUE(both) << both.report;
  EXPECT_EQ(a.Status(0).rfind(L"End ", 0), 0u);
  EXPECT_EQ(b.Status(0).rfind(L"End ", 0), 0u);

  auto calls = kernel->Calls(kKitNewton);
  const auto func = kernel->Calls(kKitFuncCompo);
  calls.insert(calls.end(), func.begin(), func.end());
  std::sort(calls.begin(), calls.end(),
            [](const KitKernelCall& x, const KitKernelCall& y) { return x.TickMs < y.TickMs; });
  std::set<DWORD> threads;
  int switches = 0;
  for (size_t k = 0; k < calls.size(); ++k) {
    threads.insert(calls[k].ThreadId);
    EXPECT_EQ(calls[k].LockHeld, 1);
    if (k == 0) continue;
    switches += calls[k].ThreadId != calls[k - 1].ThreadId;
    EXPECT_GE(calls[k].TickMs - calls[k - 1].TickMs, kDelay - 5) << "calls overlapped at " << k;
  }
  EXPECT_EQ(threads.size(), 2u);
  EXPECT_GE(switches, 2) << "the two runs took turns";
  EXPECT_EQ(kernel->Count(kKitNewton), 6);
}

TEST_F(LoopBench, PauseAndPowerOffWhileARunIsInsideTheKernel) {
  KernelScript s;
  s.Data().DelayMs = 150;
  ASSERT_TRUE(kernel->Script(s));
  ThermoWindow w;
  ASSERT_TRUE(bench.Open(thermo, &w));
  ASSERT_TRUE(bench.PowerOn(w));
  const Wait inside =
      bench.host.Until([&] { return kernel->Busy() == 1; }, 10000, "a call under way");
  ASSERT_TRUE(inside) << inside.report;
  const HANDLE lock = KernelLock();

  w.ClickPause();
  ASSERT_TRUE(bench.host.Until([&] { return kernel->Busy() == 0; }, 10000, "the call to end"));
  PumpFor(50);
  const int paused = Calls();
  PumpFor(400);
  EXPECT_EQ(Calls(), paused) << "no kernel call while paused";
  EXPECT_EQ(ProbeLock(lock), LockState::kFree) << "Pause holds the run outside the lock";
  EXPECT_TRUE(w.IsPowerOn());

  w.ClickPause();
  ASSERT_TRUE(bench.host.Until([&] { return kernel->Busy() == 1; }, 10000, "calls after resume"));
  const int lines = static_cast<int>(bench.host.Journal().size());
  ASSERT_TRUE(bench.PowerOff(w));
  ASSERT_TRUE(bench.host.Until([&] { return kernel->Busy() == 0; }, 10000, "the call to end"));
  const int stopped = Calls();
  PumpFor(400);
  EXPECT_LE(Calls(), stopped + 1) << "the run ended after the call under way";
  EXPECT_EQ(kernel->Busy(), 0);
  EXPECT_EQ(ProbeLock(lock), LockState::kFree);
  EXPECT_EQ(static_cast<int>(bench.host.Journal().size()), lines) << "no line after Power off";
  EXPECT_EQ(bench.host.Count(WM_HOST_RUNSTATE, 0), 1);
  EXPECT_EQ(w.Status(0).rfind(L"End ", 0), 0u);
}

}  // namespace

// Power and Pause of a thermometer, as the host sees them through the DLL.
#include <gtest/gtest.h>

#include "host/bench.h"
#include "host/text.h"
#include "module/host_messages.h"
#include "tests/support/process_counters.h"

namespace {

// Each test starts with one thermometer window, w, already open; thermo is the schematic index to
// hand to Open again for a further window.
class Runs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadedProduct().Ok()) << LoadedProduct().Error();
    thermo = bench.StandardSetup();
    bench.PElectro();
    ASSERT_TRUE(bench.Open(thermo, &w));
  }
  Bench bench;
  ThermoWindow w;
  int thermo = 0;
};

TEST_F(Runs, PowerOnThenOffInOrderWithTheStartLineOnly) {
  bench.params[9] = 0.0;  // the start line is sent whatever the journal switch
  // Opening the window has already sent the host messages; kept, they would stand before the
  // run-state message expected at m[0].
  bench.host.Clear();
  ASSERT_TRUE(bench.PowerOn(w));
  EXPECT_EQ(ReadState(w).powerText, L"On");
  EXPECT_EQ(ReadState(w).status0.rfind(L"Start ", 0), 0u);
  ASSERT_TRUE(bench.PowerOff(w));
  // Gives a stray message time to arrive, so that the exact count of five further down can catch
  // it.
  PumpFor(50);
  const auto m = bench.host.HostMessages();
  ASSERT_GE(m.size(), 5u) << bench.host.Tail();
  EXPECT_EQ(m[0].msg, WM_HOST_RUNSTATE);
  EXPECT_EQ(m[0].wParam, 1u);
  // The journal line travels in a buffer asked of the host: get, journal, free, all between run
  // state 1 and run state 0.
  EXPECT_EQ(m[1].msg, WM_HOST_GETBUFFER);
  EXPECT_EQ(m[2].msg, WM_HOST_JOURNAL);
  EXPECT_EQ(m[3].msg, WM_HOST_FREEBUFFER);
  EXPECT_EQ(m[4].msg, WM_HOST_RUNSTATE);
  EXPECT_EQ(m[4].wParam, 0u);
  EXPECT_EQ(m.size(), 5u) << "nothing else, Power off writes no journal line";
  const auto lines = bench.host.Journal();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].kind, kLineStartEnd);
  EXPECT_EQ(lines[0].text.rfind(L"0101;Pradelin.dll;Start ", 0), 0u) << Narrow(lines[0].text);
  EXPECT_TRUE(bench.host.Faults().empty());
  const ThermoState s = ReadState(w);
  EXPECT_EQ(s.status0.rfind(L"End ", 0), 0u);
  EXPECT_FALSE(s.pauseEnabled);
}

TEST_F(Runs, ARefusedJournalBufferStopsTheLineAndNothingElse) {
  // With no buffer granted, the request is made once and neither the line nor the free follows,
  // while both power changes still succeed.
  bench.host.RefuseBuffers(true);
  bench.host.Clear();
  ASSERT_TRUE(bench.PowerOn(w));
  ASSERT_TRUE(bench.PowerOff(w));
  EXPECT_EQ(bench.host.Count(WM_HOST_GETBUFFER), 1);
  EXPECT_EQ(bench.host.Count(WM_HOST_JOURNAL), 0);
  EXPECT_EQ(bench.host.Count(WM_HOST_FREEBUFFER), 0);
}

TEST_F(Runs, PowerOffWhilePausedEndsTheRun) {
  ASSERT_TRUE(bench.PowerOn(w));
  w.ClickPause();
  EXPECT_TRUE(w.IsPauseOn());
  ASSERT_TRUE(bench.PowerOff(w));
  EXPECT_FALSE(w.IsPauseOn());
  EXPECT_FALSE(w.IsEnabled(kIdPause));
  w.Close();
  ASSERT_TRUE(bench.host.Until([&] { return !w.IsOpen(); }, 2000, "closed after Power off"));
}

TEST_F(Runs, TwoWindowsRunAtOnceAndStopIndependently) {
  ThermoWindow second;
  ASSERT_TRUE(bench.Open(thermo, &second));
  ASSERT_TRUE(bench.PowerOn(w));
  ASSERT_TRUE(bench.PowerOn(second));
  EXPECT_TRUE(w.IsPowerOn());
  ASSERT_TRUE(bench.PowerOff(second));
  EXPECT_TRUE(w.IsPowerOn());
  EXPECT_FALSE(second.IsPowerOn());
  ASSERT_TRUE(bench.PowerOff(w));
}

TEST_F(Runs, TwoHundredPowerCyclesLeaveNoThreadOrHandleBehind) {
  auto cycle = [&] {
    w.ClickPower();
    w.ClickPower();
    PumpFor(2);
  };
  for (int k = 0; k < 10; ++k) cycle();  // warm-up: caches, first-use objects
  PumpFor(100);
  const ProcessCounters before = ReadProcessCounters();
  for (int k = 0; k < 200; ++k) cycle();
  // A run's thread ends a little after its window shows the end.
  PumpUntil([&] { return ThreadsOfThisProcess() <= before.threads; }, 5000, "threads back");
  PumpFor(100);
  const ProcessCounters after = ReadProcessCounters();
  // The host logs every message of the 200 runs, checked below; memory is
  // counted by the stress runs, which clear that log as they go.
  CounterMargins margins;
  margins.privateBytes = 256u << 20;
  EXPECT_EQ(CountersGrown(before, after, margins), "")
      << "before: " << before.Text() << "\nafter:  " << after.Text();
  EXPECT_EQ(bench.host.Count(WM_HOST_RUNSTATE, 1), bench.host.Count(WM_HOST_RUNSTATE, 0));
  EXPECT_TRUE(bench.host.Faults().empty());
}

}  // namespace

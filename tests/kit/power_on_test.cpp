// The first end-to-end case: a host loads Pradelin.dll, opens a thermometer
// over a three-component circuit and switches its Power on and off.
#include <gtest/gtest.h>

#include "tests/support/scenario.h"
#include "host/text.h"
#include "module/host_messages.h"

namespace {

TEST(PowerOn, ProductLoadsWithItsSevenExports) {
  const ProductDll& dll = LoadedProduct();
  ASSERT_TRUE(dll.Ok()) << dll.Error();
  EXPECT_EQ(dll.GetTypOp(), 16);
  EXPECT_EQ(ReadIdentity(dll).module, "Pradelin");
}

TEST(PowerOn, StartsAndStopsARunAndJournalsTheStart) {
  // The actions run in order. Waiting for the start line before switching off makes sure the run
  // has written it, so the journal is not empty below.
  Scenario s = Scenario::ThreeComponents();
  s.actions = {Act::PowerOn(), Act::WaitRunState(1),
               Act::WaitJournal(L"0101;Pradelin.dll;", kLineStartEnd), Act::PowerOff(),
               Act::WaitRunState(0)};
  const Outcome o = RunScenario(s);
  ASSERT_TRUE(o.ok) << o.report;
  EXPECT_EQ(o.Count(WM_HOST_INSTANCE, kInstanceTag), 1);
  EXPECT_EQ(o.Count(WM_HOST_RUNSTATE, 1), 1);
  EXPECT_EQ(o.Count(WM_HOST_RUNSTATE, 0), 1);
  ASSERT_FALSE(o.journal.empty());
  EXPECT_EQ(o.journal[0].kind, kLineStartEnd);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(o.journal[0].text.rfind(L"0101;Pradelin.dll;", 0), 0u) << Narrow(o.journal[0].text);
  // The message is built only when the check fails, so faults[0] is not read on an empty list.
  EXPECT_TRUE(o.faults.empty()) << o.faults[0];
  EXPECT_TRUE(o.window.open);
  EXPECT_FALSE(o.window.powerOn);
}

// The automation finds every control of the real window and types into
// its masked end-time field.
TEST(PowerOn, AutomationReachesEveryControlOfTheWindow) {
  Bench b;
  const int th = b.StandardSetup();
  b.PElectro();
  ThermoWindow w;
  ASSERT_TRUE(b.Open(static_cast<uint16_t>(th), &w).ok);
  // The ids must run without gaps: a number added inside this range without a control fails here.
  for (int id = kIdErreur; id <= kIdBarTher; ++id) EXPECT_NE(w.Control(id), nullptr) << id;
  EXPECT_EQ(w.Caption(), L"Measure  TH1");
  EXPECT_FALSE(w.IsPowerOn());
  EXPECT_FALSE(w.IsEnabled(kIdPause));
  w.TypeEndTime(L"00:00:01:500000");
  EXPECT_EQ(w.EndTime(), L"00:00:01:500000");
  ASSERT_TRUE(b.PowerOn(w).ok);
  EXPECT_TRUE(w.IsPowerOn());
  EXPECT_TRUE(w.IsEnabled(kIdPause));
  w.ClickPause();
  EXPECT_TRUE(w.IsPauseOn());
  // The button is a toggle, so the second click lets the run go on before it is switched off.
  w.ClickPause();
  ASSERT_TRUE(b.PowerOff(w).ok);
  EXPECT_EQ(w.Status(0).rfind(L"End ", 0), 0u) << Narrow(w.Status(0));
  w.Close();
  // The 2 asks for a second instance message. The scenario above sees just one while its window
  // stays open, so this one comes from closing.
  EXPECT_TRUE(b.host.WaitForMessage(WM_HOST_INSTANCE, kInstanceTag, 1000, 2).ok);
  EXPECT_FALSE(w.IsOpen());
}

}  // namespace

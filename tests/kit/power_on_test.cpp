// The first end-to-end case: a host loads Pradelin.dll, opens a thermometer
// over a three-component circuit and switches its Power on and off.
#include <gtest/gtest.h>

#include "host/kit/scenario.h"
#include "host/kit/text.h"
#include "plugin/host_messages.h"

namespace {

TEST(PowerOn, ProductLoadsWithItsSevenExports) {
  const ProductDll& dll = LoadedProduct();
  ASSERT_TRUE(dll.Ok()) << dll.Error();
  EXPECT_EQ(dll.GetTypOp(), 16);
  EXPECT_EQ(ReadIdentity(dll).module, "Pradelin");
}

TEST(PowerOn, StartsAndStopsARunAndJournalsTheStart) {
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
  EXPECT_EQ(o.journal[0].text.rfind(L"0101;Pradelin.dll;", 0), 0u) << Narrow(o.journal[0].text);
  EXPECT_TRUE(o.faults.empty()) << o.faults[0];
  EXPECT_TRUE(o.window.open);
  EXPECT_FALSE(o.window.powerOn);
}

}  // namespace

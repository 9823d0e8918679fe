// What a user sees when node numbering refuses a circuit: through
// Pradelin.dll, the run ends with the message in the journal and the End
// text in the window, before solver set-up calls the kernel.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/scenario.h"
#include "host/text.h"
#include "module/host_messages.h"

namespace {

struct MessageCase {
  const char* name;
  std::function<void(Scenario&)> change;  // to the three-component loop
  const wchar_t* message;                 // English
};

const MessageCase kMessages[] = {
    {"UnknownDependentComponent",
     [](Scenario& s) { s.parts[1].dependsOn = L"R9"; },  // no R9 in the schematic
     L"Unknown dependent component"},
    {"MissAtLeastGround", [](Scenario& s) { s.parts[0].number = 1; },  // no ground point
     L"Miss at least ground"},
    {"IncorrectTop", [](Scenario& s) { s.wires.pop_back(); },  // TH1's pin 1 unlinked
     L"incorrect top"},
};

class NumberingMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(NumberingMessages, EndTheRunInTheJournal) {
  Scenario s = Scenario::ThreeComponents();
  GetParam().change(s);
  s.params = {{9, 1.0}};
  s.actions = {Act::PowerOn(), Act::WaitRunState(1), Act::WaitRunState(0, 10000),
               Act::WaitIdle()};
  const Outcome o = RunScenario(s);
  ASSERT_TRUE(o.ok) << o.report;
  const auto lines = o.JournalTexts(kLinePoint);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind(L"0132;Pradelin.dll;", 0), 0u) << Narrow(lines[0]);
  EXPECT_NE(lines[0].find(L"TH1:" + std::wstring(GetParam().message) + L" "), std::wstring::npos)
      << Narrow(lines[0]);
  EXPECT_EQ(o.window.status0.rfind(L"End ", 0), 0u) << Narrow(o.window.status0);
  EXPECT_EQ(o.KernelCount(kKitCycMat), 0);
  EXPECT_EQ(o.Count(WM_HOST_RUNSTATE, 0), 1);
}

INSTANTIATE_TEST_SUITE_P(, NumberingMessages, ::testing::ValuesIn(kMessages),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

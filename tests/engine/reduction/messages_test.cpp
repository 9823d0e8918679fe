// The reduction's messages as the user and the host see them: the window's
// end look and the journal lines, through Pradelin.dll.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/scenario.h"
#include "host/text.h"
#include "module/host_messages.h"

namespace {

// Plays whole runs that must fail in the reduction and checks what is left in the window and the
// journal. Each case starts from the same three-component scenario, and its arrange function
// changes only what brings on the failure. The test then sets the actions, runs the scenario and
// looks for the message in the single point line, and for the window's status text in the end
// line.
struct MessageCase {
  const char* name;
  std::function<void(Scenario&)> arrange;
  std::wstring message;
  uint16_t lang = 9;
};

// One module for the three kinds, with a script.
ComponentUse ScriptedModule(const std::function<void(ComponentScript&)>& write,
                            const wchar_t* file = L"fake_component.dll") {
  // The module serves all three kinds of the scenario, so a failure comes from the script or the
  // file and not from the look-up of a kind.
  ComponentUse u;
  u.kinds = {kind::kGround, kind::kSource, kind::kThermometer};
  u.file = file;
  write(u.script);
  return u;
}

void NoScript(ComponentScript&) {}

TEST(ReductionMessages, EachFailureEndsTheRunWithItsMessageShownAndJournaled) {
  const MessageCase cases[] = {
      {"no module for the thermometer's kind",
       [](Scenario& s) {
         ComponentUse u;
         u.kinds = {kind::kGround, kind::kSource};
         s.modules = {u};
       },
       L"TabDll error"},
      {"a module without RInCompo",
       [](Scenario& s) { s.modules = {ScriptedModule(NoScript, L"fake_component_no_rin.dll")}; },
       L"RInCompo pointer error"},
      {"a module without InitParCompo",
       [](Scenario& s) { s.modules = {ScriptedModule(NoScript, L"fake_component_no_init.dll")}; },
       L"InitParCompo pointer error"},
      {"RInCompo answers 0",
       [](Scenario& s) {
         s.modules = {ScriptedModule([](ComponentScript& c) { c.ForKind(kind::kSource).RInCount = 0; })};
       },
       L"RInCompo error"},
      {"InitParCompo fails",
       [](Scenario& s) {
         s.modules = {ScriptedModule([](ComponentScript& c) { c.ForKind(kind::kThermometer).InitResult = 0; })};
       },
       L"InitParCompo error"},
      {"one reduced component",
       [](Scenario& s) {
         // The wires go together with the parts they joined; a single part then gives one reduced
         // component, too few to go on.
         s.parts = {{kind::kThermometer, L"TH", 1, 2, 1, L""}};
         s.wires = {};
       },
       L"Less than 3 components"},
      {"one reduced component, in German",
       [](Scenario& s) {
         s.parts = {{kind::kThermometer, L"TH", 1, 2, 1, L""}};
         s.wires = {};
       },
       L"Weniger als 3 Bauteile", 7},
      {"a fixed text in German", [](Scenario& s) { s.modules = {ScriptedModule(NoScript, L"fake_component_no_rin.dll")}; },
       L"RInCompo pointer error", 7},
      {"a pin linked to itself",
       [](Scenario& s) { s.wires.push_back({L"TH1", 1, L"TH1", 1, true}); },
       L"Same link error"},
      {"no reduced component carries the near pin",
       [](Scenario& s) {
         // The ground's element claims pins 5 and 6, so the pin that is really wired is found on
         // no element. Near and far side differ only in the capital: "Link error" here, "link
         // error" for the far pin.
         s.modules = {ScriptedModule([](ComponentScript& c) {
           KitComponentRule& r = c.ForKind(kind::kGround);
           r.Reduced[0].RABorn[0] = 5;
           r.Reduced[0].RABorn[1] = 6;
         })};
       },
       L"Link error"},
      {"no reduced component carries the far pin",
       [](Scenario& s) {
         s.modules = {ScriptedModule([](ComponentScript& c) {
           KitComponentRule& r = c.ForKind(kind::kThermometer);
           r.Reduced[0].RABorn[0] = 5;
           r.Reduced[0].RABorn[1] = 6;
         })};
       },
       L"link error"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s = Scenario::ThreeComponents();
    s.lang = c.lang;
    c.arrange(s);
    // The end line follows WM_HOST_RUNSTATE (0); it begins with text 222.
    const std::wstring endLine = c.lang == 7 ? L"0101;Pradelin.dll;Ende am " : L"0101;Pradelin.dll;End ";
    // Set after arrange, so a case cannot replace the waits.
    s.actions = {Act::PowerOn(), Act::WaitRunState(1), Act::WaitRunState(0, 10000),
                 Act::WaitIdle(), Act::WaitJournal(endLine, kLineStartEnd)};
    const Outcome o = RunScenario(s);
    ASSERT_TRUE(o.ok) << o.report;
    EXPECT_EQ(o.Count(WM_HOST_RUNSTATE, 0), 1);
    EXPECT_FALSE(o.window.powerOn);
    const auto points = o.JournalTexts(kLinePoint);
    ASSERT_EQ(points.size(), 1u);
    // The colon and the space close the message in: ":link error " is not found in a line that
    // says ":Same link error ".
    const std::wstring part = L"*" + o.window.caption + L":" + c.message + L" ";
    EXPECT_NE(points[0].find(part), std::wstring::npos) << Narrow(points[0]);
    // rfind from position 0 matches only at the start of the line.
    EXPECT_EQ(points[0].rfind(L"0132;Pradelin.dll;", 0), 0u) << Narrow(points[0]);
    const auto ends = o.JournalTexts(kLineStartEnd);
    ASSERT_EQ(ends.size(), 2u) << "the start line and the end line";
    EXPECT_EQ(ends[1], L"0101;Pradelin.dll;" + o.window.status0);
    EXPECT_TRUE(o.faults.empty());
  }
}

}  // namespace

// A handler that throws is contained by the forms layer, and what it threw
// is written to the debug channel with where it was caught.
#include <windows.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "base/range_error.h"
#include "forms_fixture.h"
#include "tests/support/debug_output.h"

namespace {

constexpr wchar_t kTraced[] = L"pradelin.dll: fault caught in ";

constexpr UINT kPlantedMessage = WM_APP + 7;

struct ThrowCase {
  const char* name;
  std::function<void(TestForm&)> plant;    // makes one handler throw
  std::function<void(TestForm&)> trigger;  // makes the form call it
  const wchar_t* line;                     // the one trace line expected
};

void Click(TestForm& f) { SendMessageW(f.Latch.Handle(), BM_CLICK, 0, 0); }

TEST(FaultTrace, EveryContainedHandlerFaultIsTracedOnceWithWhereAndWhat) {
  SKIP_WITHOUT_DISPLAY();
  const ThrowCase cases[] = {
      {"click handler",
       [](TestForm& f) {
         f.Latch.OnClick = [] { throw std::runtime_error("planted in OnClick"); };
       },
       Click, L"pradelin.dll: fault caught in LatchButton::OnClick: planted in OnClick\n"},
      {"message handler",
       [](TestForm& f) {
         f.onMessage = [](TestForm&, UINT msg, WPARAM, LPARAM, LRESULT&) -> bool {
           if (msg == kPlantedMessage) throw RangeError("planted index");
           return false;
         };
       },
       [](TestForm& f) { SendMessageW(f.Handle(), kPlantedMessage, 0, 0); },
       L"pradelin.dll: fault caught in Form::HandleMessage: planted index\n"},
      {"close query",
       [](TestForm& f) { f.OnCloseQuery = [](bool&) { throw 42; }; },
       [](TestForm& f) { SendMessageW(f.Handle(), WM_CLOSE, 0, 0); },
       L"pradelin.dll: fault caught in Form::OnCloseQuery: an exception of unknown type\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DebugOutput debug;
    ASSERT_TRUE(debug.Installed());
    auto* form = new TestForm;
    c.plant(*form);
    c.trigger(*form);
    EXPECT_EQ(debug.StartingWith(kTraced), c.line);
    // Contained: the form still answers.
    EXPECT_TRUE(IsWindow(form->Handle()));
    DestroyForm(form);
  }
}

TEST(FaultTrace, AHandlerThatDoesNotThrowLeavesNoTrace) {
  SKIP_WITHOUT_DISPLAY();
  DebugOutput debug;
  auto* form = new TestForm;
  int clicks = 0;
  form->Latch.OnClick = [&] { ++clicks; };
  Click(*form);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(debug.StartingWith(kTraced), L"");
  DestroyForm(form);
}

}  // namespace

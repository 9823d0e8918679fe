// The start and end lines that Power and the end of a run show and journal
// read as a date and a time in each of the 13 languages.
#include <array>
#include <string>

#include "module/dated_status.h"
#include "module/host_messages.h"
#include "module/text_ids.h"
#include "module/texts.h"
#include "module/time_text.h"
#include "tests/window/window_fixture.h"

namespace {

constexpr std::array<uint16_t, 13> kLanguages = {1, 4, 7, 9, 10, 12, 13, 16, 17, 22, 25, 33, 57};

// The clock read before and after an action: the line made in between
// shows one of them.
struct Moment {
  std::wstring date, clock;
  static Moment Now() { return {NowShortDate(), NowLongTime()}; }
};

class StatusLinesTest : public WindowFixture {
 protected:
  void TearDown() override {
    module::SetLangNum(9);
    WindowFixture::TearDown();
  }
  std::wstring Panel0() { return window->Erreur.PanelText(0); }

  // `line` is text `leading`, a date, the join (one space where the language
  // has none) and a clock time, the date and the time taken in [a, b].
  static testing::AssertionResult ReadsAsDateAndTime(const std::wstring& line, uint16_t leading,
                                                     const Moment& a, const Moment& b) {
    const std::wstring join = LoadText(text_id::kTimeJoin);
    const std::wstring between = join.empty() ? L" " : join;
    for (const Moment* d : {&a, &b})
      for (const Moment* t : {&a, &b})
        if (line == LoadText(leading) + d->date + between + t->clock)
          return testing::AssertionSuccess();
    return testing::AssertionFailure() << testing::PrintToString(line) << " is not "
                                       << testing::PrintToString(LoadText(leading) + a.date +
                                                                 between + a.clock);
  }
};

TEST_F(StatusLinesTest, PowerOnAndOffShowADateAndATimeInEveryLanguage) {
  for (uint16_t lang : kLanguages) {
    SCOPED_TRACE(lang);
    module::SetLangNum(lang);
    host.Clear();
    Moment a = Moment::Now();
    ClickPower();
    Moment b = Moment::Now();
    ASSERT_TRUE(window->AM.Down());
    EXPECT_TRUE(ReadsAsDateAndTime(Panel0(), text_id::kStart, a, b));
    ASSERT_FALSE(host.Journal().empty());
    EXPECT_EQ(host.Journal()[0].text, L"0101;Pradelin.dll;" + Panel0());

    a = Moment::Now();
    ClickPower();
    b = Moment::Now();
    EXPECT_TRUE(ReadsAsDateAndTime(Panel0(), text_id::kEnd, a, b));
    ASSERT_TRUE(PumpUntil([&] { return window->Run->Ended(); }));
  }
}

TEST_F(StatusLinesTest, TheEndOfARunShowsAndJournalsADateAndATimeInEveryLanguage) {
  for (uint16_t lang : kLanguages) {
    SCOPED_TRACE(lang);
    module::SetLangNum(lang);
    host.Clear();
    const Moment a = Moment::Now();
    auto run = StartBody([](TCalMesure& r) {
      r.PtInter = true;
      r.FinMesure();
    });
    ASSERT_TRUE(PumpUntil([&] { return run->Ended(); }));
    const Moment b = Moment::Now();
    EXPECT_TRUE(ReadsAsDateAndTime(Panel0(), text_id::kEnd, a, b));
    ASSERT_FALSE(host.Journal().empty());
    EXPECT_EQ(host.Journal().back().text, L"0101;Pradelin.dll;" + Panel0());
  }
}

}  // namespace

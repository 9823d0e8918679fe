// The start and end lines of the status bar read as a date and a time in
// every language, those whose join text is empty included.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "module/dated_status.h"
#include "module/module_state.h"
#include "module/text_ids.h"
#include "module/texts.h"
#include "module/time_text.h"

namespace {

constexpr std::array<uint16_t, 13> kLanguages = {1, 4, 7, 9, 10, 12, 13, 16, 17, 22, 25, 33, 57};

TEST(DatedStatus, JoinsTheDateAndTheTimeWithTheJoinTextOrOneSpace) {
  const struct {
    const wchar_t *join, *line;
  } cases[] = {
      {L" time ", L"End 1/1/2027 time 2:31:28"},
      {L" ", L"End 1/1/2027 2:31:28"},
      {L"", L"End 1/1/2027 2:31:28"},
      {L"\x6642", L"End 1/1/2027\x6642" L"2:31:28"},  // a join without spaces is kept as it is
  };
  for (const auto& c : cases)
    EXPECT_EQ(DatedStatus(L"End ", L"1/1/2027", c.join, L"2:31:28"), c.line);
  EXPECT_EQ(DatedStatus(L"", L"", L"", L""), L" ");
}

TEST(DatedStatus, ReadsAsADateAndATimeInEveryLanguage) {
  int emptyJoins = 0;
  for (uint16_t lang : kLanguages) {
    SCOPED_TRACE(lang);
    module::SetLangNum(lang);
    const std::wstring join = LoadText(text_id::kTimeJoin);
    emptyJoins += join.empty();
    for (uint16_t leading : {text_id::kStart, text_id::kEnd}) {
      const std::wstring head = LoadText(leading) + L"24/12/2026";
      const std::wstring line = DatedStatus(LoadText(leading), L"24/12/2026", join, L"13:54:57");
      ASSERT_EQ(line.rfind(head, 0), 0u);
      ASSERT_GT(line.size(), head.size() + 8);
      ASSERT_EQ(line.substr(line.size() - 8), L"13:54:57");
      const std::wstring between = line.substr(head.size(), line.size() - head.size() - 8);
      // Today's line where the language has a join text; one space where not.
      EXPECT_EQ(between, join.empty() ? L" " : join);
    }
  }
  EXPECT_EQ(emptyJoins, 2) << "Hebrew and Japanese have no join text";
  module::SetLangNum(9);
}

TEST(DatedStatus, NowIsTheLeadingTextTheRegionalDateAndTheClock) {
  for (uint16_t lang : kLanguages) {
    SCOPED_TRACE(lang);
    module::SetLangNum(lang);
    const std::wstring lead = LoadText(text_id::kEnd);
    const std::wstring join = LoadText(text_id::kTimeJoin);
    // The clock may pass a second, or the date midnight, while the line is made.
    const std::wstring date0 = NowShortDate(), clock0 = NowLongTime();
    const std::wstring line = DatedStatusNow(text_id::kEnd);
    const std::wstring date1 = NowShortDate(), clock1 = NowLongTime();
    bool found = false;
    for (const auto& date : {date0, date1})
      for (const auto& clock : {clock0, clock1})
        found = found || line == DatedStatus(lead, date, join, clock);
    EXPECT_TRUE(found) << testing::PrintToString(line);
    ASSERT_FALSE(date0.empty());
    ASSERT_FALSE(clock0.empty());
  }
  module::SetLangNum(9);
}

}  // namespace

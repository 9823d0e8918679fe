/*
 * Checks how clock text with six microsecond digits becomes seconds and back, and how a reading
 * becomes signed text. Tables of inputs and expected results run through the conversions, with the
 * time format or decimal separator passed in so that the results do not hang on the machine's
 * regional settings. One test leaves the format out on purpose and so compares only parts of the
 * text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "module/time_text.h"

struct StrToSecCase {
  const wchar_t* text;
  double seconds;
};

// Groups may exceed 59: 99:99:99:999999 counts as 99 * 3600 + 99 * 60 + 99 + 0.999999 =
// 362439.999999 seconds.
TEST(StrToSec, ConvertsEachGroupWithoutClockLimits) {
  const StrToSecCase cases[] = {
      {L"01:30:00:500000", 5400.5},
      {L"99:99:99:999999", 362439.999999},
      {L"00:00:00:000000", 0.0},
      {L"00:99:00:000000", 5940.0},
      {L"00:00:00:000001", 0.000001},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(StrToSec(c.text), c.seconds) << c.text;
}

struct SecToStrCase {
  double seconds;
  const wchar_t* text;
};

TEST(SecToStr, SplitsIntoClockTimeAndMicroseconds) {
  const SecToStrCase cases[] = {
      {3725.25, L"01:02:05:250000"},
      {0.0, L"00:00:00:000000"},
      {0.1, L"00:00:00:100000"},
      {86399.5, L"23:59:59:500000"},
      {90000.0, L"25:00:00:000000"},  // past a day the hours count on
  };
  for (const auto& c : cases) EXPECT_EQ(SecToStr(c.seconds, L"HH:mm:ss"), c.text) << c.seconds;
}

TEST(SecToStr, ATwelveHourFormatIsShownOnATwoDigit24HourClock) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"h:mm:ss tt", L"01:02:05:250000"},
      {L"tt h:mm:ss", L"01:02:05:250000"},
      {L"H.mm.ss", L"01.02.05:250000"},
      {L"HH:mm:ss", L"01:02:05:250000"},
  };
  for (const auto& [format, text] : cases) EXPECT_EQ(SecToStr(3725.25, format), text) << format;
  EXPECT_EQ(SecToStr(0.4, L"h:mm:ss tt"), L"00:00:00:400000");
  EXPECT_EQ(SecToStr(13 * 3600.0, L"h:mm:ss tt"), L"13:00:00:000000");
}

TEST(SecToStr, BadTimesDoNotFault) {
  EXPECT_EQ(SecToStr(std::numeric_limits<double>::quiet_NaN(), L"HH:mm:ss"), L"00:00:00:000000");
  EXPECT_EQ(SecToStr(-5, L"HH:mm:ss"), L"00:00:00:000000");
  // For a time this large some text is required, but no particular one.
  EXPECT_FALSE(SecToStr(1e37, L"HH:mm:ss").empty());
}

TEST(SecToStr, UsesTheRegionalLongTimeFormatByDefault) {
  const std::wstring text = SecToStr(3725.25);
  // Eight clock characters, a colon and six digits. The clock's own separators vary by region and
  // are not compared.
  ASSERT_EQ(text.size(), 15u) << "fits the time field";
  EXPECT_EQ(text.substr(0, 2), L"01");
  EXPECT_EQ(text.substr(8), L":250000");
}

struct ReadingCase {
  double value;
  const wchar_t* text;
};

// Trailing zeros and a lone leading zero are dropped, so 0.5 gives +.5 and 0 just the sign. A
// value that rounds to zero loses its minus: -0.001 gives +.
TEST(FormatReading, SignSignificantDigitsAndTwoDecimals) {
  const ReadingCase cases[] = {
      {21.5, L"+21.5"},
      {static_cast<float>(21.5f + 273.15), L"+294.65"},
      {-3.25, L"-3.25"},
      {300.0, L"+300"},
      {-100.0, L"-100"},
      {0.5, L"+.5"},
      {0.0, L"+"},
      {12.345, L"+12.35"},
      {-0.001, L"+"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatReading(c.value, L"."), c.text) << c.value;
}

TEST(FormatReading, UsesTheGivenDecimalSeparator) {
  EXPECT_EQ(FormatReading(21.5, L","), L"+21,5");
}

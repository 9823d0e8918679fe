// Every end text Pradelin.dll can journal, in each of its 13 languages, read
// from the built DLL's string table: the host finds the end line by where
// the run's end puts it, whatever the text holds (no space, a number after a
// space), tells "Time reached" from every other end, and never takes the end
// for a reading or a reading for the end.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/text.h"
#include "sim/netlist/netlist_run.h"
#include "sim/netlist/netlist_run_journal.h"

namespace {

constexpr uint16_t kLanguages[] = {1, 4, 7, 9, 10, 12, 13, 16, 17, 22, 25, 33, 57};
// The texts a run ends with: too few components, unknown dependent, miss at
// least ground, incorrect top, all short-circuited, loop matrix error,
// number of points reached, CalCompo error (then op-kind), Return Ok error
// (then the value), time reached.
constexpr uint16_t kEndTexts[] = {1, 2, 4, 5, 101, 102, 104, 106, 107, 145};
constexpr uint16_t kTimeReached = 145;
constexpr uint16_t kEndStatus = 222;
// Clocks as regional long time formats write them: with a space, without.
const wchar_t* const kClocks[] = {L"4:30:41 AM", L"13.54.57", L"21:07:00"};

HMODULE Product() {
  static const HMODULE m = LoadLibraryExW(L"Pradelin.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
  return m;
}

std::wstring DllText(uint16_t lang, uint16_t number) {
  const wchar_t* text = nullptr;
  const int n = LoadStringW(Product(), lang * 1000u + number, reinterpret_cast<LPWSTR>(&text), 0);
  return n > 0 && text ? std::wstring(text, static_cast<size_t>(n)) : std::wstring();
}

JournalLine Line(const std::wstring& text, LPARAM kind) {
  JournalLine j;
  j.text = text;
  j.kind = kind;
  return j;
}

std::wstring Point(const std::wstring& time, const std::wstring& caption, const std::wstring& message,
                   const std::wstring& clock) {
  return L"0132;Pradelin.dll;" + time + L"*" + caption + L":" + message + L" " + clock;
}

struct EndCase {
  uint16_t lang, text;
};

std::vector<EndCase> AllEnds() {
  std::vector<EndCase> all;
  for (uint16_t l : kLanguages)
    for (uint16_t t : kEndTexts) all.push_back({l, t});
  return all;
}

class EndTexts : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndTexts, TheEndLineIsFoundAndToldByWhatItIs) {
  ASSERT_NE(Product(), nullptr) << "Pradelin.dll beside the test";
  const EndCase c = GetParam();
  std::wstring text = DllText(c.lang, c.text);
  ASSERT_FALSE(text.empty()) << c.lang << " " << c.text;
  if (c.text == 106) text += L"5-3002";
  if (c.text == 107) text += L"0";
  const std::wstring caption = DllText(c.lang, 188) + L" TH1";
  const std::wstring start = DllText(c.lang, 212) + L"1/1/2027" + DllText(c.lang, 57) + L"4:30:40";
  for (const wchar_t* clock : kClocks) {
    const std::wstring end = DllText(c.lang, kEndStatus) + L"1/1/2027" + DllText(c.lang, 57) + clock;
    // Another window's lines between; this run's readings, then its end.
    const std::vector<JournalLine> journal = {
        Line(L"0101;Pradelin.dll;" + start, 3),
        Line(Point(L"00:00:00:500000", caption, L"R1 21.422100 C", clock), 0),
        Line(Point(L"00:00:00:500000", caption + L"0", L"R2 23.000000 C", clock), 0),
        Line(Point(L"00:00:01:000000", caption, L"R1 22.809200 C", clock), 0),
        Line(Point(L"00:00:01:500000", caption, text, clock), 0),
        Line(L"0101;Pradelin.dll;" + end, 3),
        Line(Point(L"00:00:01:000000", caption + L"0", L"R2 24.000000 C", clock), 0),
    };
    const std::wstring message = EndLineMessage(journal, caption, end);
    EXPECT_EQ(message, text + L" " + clock) << Narrow(text);
    EXPECT_EQ(IsEndText(message, DllText(c.lang, kTimeReached)), c.text == kTimeReached) << Narrow(message);
    double celsius = 0;
    EXPECT_FALSE(ProbeReading(message, nullptr, &celsius)) << Narrow(message);
    NetReading r;
    EXPECT_FALSE(ParsePointLine(journal[4].text, &r)) << Narrow(journal[4].text);
    EXPECT_TRUE(ParsePointLine(journal[3].text, &r));
    // The start's status is no end, nor is a run whose end line never came.
    EXPECT_EQ(EndLineMessage(journal, caption, start), L"");
    EXPECT_EQ(EndLineMessage({journal.begin(), journal.begin() + 5}, caption, end), L"");
  }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, EndTexts, ::testing::ValuesIn(AllEnds()), [](const auto& info) {
  return "lang" + std::to_string(info.param.lang) + "_text" + std::to_string(info.param.text);
});

TEST(EndTexts, ThereAreThirteenLanguagesOfTenEndTexts) {
  EXPECT_EQ(AllEnds().size(), 130u);
  for (uint16_t l : kLanguages) EXPECT_FALSE(DllText(l, kTimeReached).empty()) << l;
}

}  // namespace

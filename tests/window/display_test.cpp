// What the window shows of the readings its run sends.
#include <cmath>
#include <limits>

#include "module/time_text.h"
#include "module/host_messages.h"
#include "window_fixture.h"

// The tests send readings straight to the fixture's window, with no run behind them, and read the
// controls back. Show stores the time in the shared record first, since the message carries only
// the reading's bits. PowerOnLook sets the highest shown reading below the display range, so the
// next number sent is shown.
class DisplayTest : public WindowFixture {
 protected:
  void Show(float celsius, double time = 0.1) {
    record->Dxt2 = time;
    SendMessageW(window->Handle(), WM_AFFMESTD, Bits(celsius), 0);
  }
  void PowerOnLook() { record->r2 = -273.15f; }
};

struct ReadingCase {
  float sent;
  const wchar_t* celsius;
  const wchar_t* kelvin;
  // Clamped Celsius plus 100, halves rounded to even: 21.5 and 22.5 both give 122, 23.5 gives 124.
  int bar;
};

TEST_F(DisplayTest, FirstReadingIsClampedAndShownInBothUnitsAndOnTheBar) {
  const ReadingCase cases[] = {
      {21.5f, L"+21.5", L"+294.65", 122},  {350.0f, L"+300", L"+573.15", 400},
      {-150.0f, L"-100", L"+173.15", 0},   {22.5f, L"+22.5", L"+295.65", 122},
      {23.5f, L"+23.5", L"+296.65", 124},  {-3.25f, L"-3.25", L"+269.9", 97},
  };
  for (const auto& c : cases) {
    // Without this, -150 would be ignored after 350 as a lower reading.
    PowerOnLook();
    Show(c.sent);
    EXPECT_EQ(window->Edit1.Text(), FormatReading(std::wcstod(c.celsius + 0, nullptr)))
        << c.sent;
    EXPECT_EQ(window->Edit2.Text(), FormatReading(std::wcstod(c.kelvin, nullptr))) << c.sent;
    EXPECT_EQ(window->BarTher.Position(), c.bar) << c.sent;
  }
}

TEST_F(DisplayTest, OnlyAHigherReadingReplacesTheShownOneButTimeAlwaysMoves) {
  PowerOnLook();
  Show(40.0f, 0.1);
  Show(40.0f, 0.2);
  Show(12.0f, 0.3);
  Show(std::numeric_limits<float>::quiet_NaN(), 0.4);
  EXPECT_EQ(window->Edit1.Text(), FormatReading(40.0));
  EXPECT_EQ(window->BarTher.Position(), 140);
  EXPECT_EQ(window->Tps.Text(), SecToStr(0.4));
  EXPECT_FLOAT_EQ(record->r2, 40.0f);
  Show(41.0f, 0.5);
  EXPECT_EQ(window->Edit1.Text(), FormatReading(41.0));
}

TEST_F(DisplayTest, AValueWiderThan32BitsIsRefusedWithoutHarm) {
  PowerOnLook();
  Show(10.0f);
  // The low 32 bits are a valid 99, so a handler that merely truncated the value would show it.
  SendMessageW(window->Handle(), WM_AFFMESTD, (WPARAM{1} << 40) | Bits(99.0f), 0);
  EXPECT_EQ(window->Edit1.Text(), FormatReading(10.0));
  EXPECT_TRUE(IsWindow(window->Handle()));
}

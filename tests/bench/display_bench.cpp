// Prints what one display step costs the run: the synchronous send to the
// window, the window's formatting and its processing of pending messages.
// Figures only; nothing is asserted on time.
#include <chrono>
#include <cstdio>

#include "instrument/time_text.h"
#include "forms/message_pump.h"
#include "plugin/host_messages.h"
#include "tests/instrument/window_fixture.h"

class DisplayBench : public WindowFixture {};

TEST_F(DisplayBench, DisplayMessageRoundTrip) {
  constexpr int kSteps = 2000;
  double perStepUs = 0;
  auto run = StartBody([&](TCalMesure& r) {
    r.VTp2.SetLength(1);
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kSteps; ++k) {
      r.VTp2[0] = -50.0 + k * 0.1;  // rising: every step redraws
      r.PDDllT->Dxt2 = k * 0.1;
      r.SendDisplay();
    }
    perStepUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count() / kSteps;
  });
  record->r2 = -273.15f;
  ASSERT_TRUE(PumpUntil([&] { return run->Ended(); }, 60000));
  std::printf("display step: %.1f us per WM_AFFMESTD round trip (%d steps)\n", perStepUs, kSteps);
  EXPECT_EQ(window->Tps.Text(), SecToStr((kSteps - 1) * 0.1));
}

namespace {
template <class F>
double MicrosPerCall(int n, F&& f) {
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < n; ++k) f(k);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
             .count() / n;
}
}  // namespace

TEST_F(DisplayBench, WhereTheHandlerSpendsItsTime) {
  constexpr int n = 300;
  record->r2 = -273.15f;
  const double handler = MicrosPerCall(n, [&](int k) {
    record->Dxt2 = k * 0.1;
    SendMessageW(window->Handle(), WM_AFFMESTD, Bits(-50.0f + k * 0.1f), 0);
  });
  const double timeField = MicrosPerCall(n, [&](int k) { window->Tps.SetText(SecToStr(k * 0.1)); });
  const double reading = MicrosPerCall(n, [&](int k) { window->Edit1.SetText(FormatReading(k)); });
  const double bar = MicrosPerCall(n, [&](int k) { window->BarTher.SetPosition(k % 400); });
  const double pump = MicrosPerCall(n, [&](int) { forms::ProcessMessages(); });
  const double clock = MicrosPerCall(n, [&](int k) { (void)SecToStr(k * 0.1); });
  std::printf("display handler %.1f us: time field %.1f, one reading %.1f, bar %.1f, "
              "pending messages %.1f, time text alone %.1f\n",
              handler, timeField, reading, bar, pump, clock);
  SUCCEED();
}

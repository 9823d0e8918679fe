// Prints what one display step costs the run: the synchronous send to the
// window, the window's formatting and its processing of pending messages.
// Figures only; nothing is asserted on time.
#include <cstdio>

#include "tests/support/bench_timing.h"
#include "module/time_text.h"
#include "window/bar_position.h"
#include "forms/message_pump.h"
#include "module/host_messages.h"
#include "tests/window/window_fixture.h"

class DisplayBench : public WindowFixture {};

// The body's sends are synchronous, so they return only while this test pumps messages in
// PumpUntil.
TEST_F(DisplayBench, DisplayMessageRoundTrip) {
  constexpr int kSteps = 2000;
  double perStepUs = 0;
  auto run = StartBody([&](TCalMesure& r) {
    r.VTp2.SetLength(1);
    const auto start = BenchClock::now();
    for (int k = 0; k < kSteps; ++k) {
      // Runs from -50 to 149.9 over the 2000 steps.
      r.VTp2[0] = -50.0 + k * 0.1;  // rising: every step redraws
      r.PDDllT->Dxt2 = k * 0.1;
      r.SendDisplay();
    }
    perStepUs = MicrosSince(start) / kSteps;
  });
  record->r2 = -273.15f;
  // perStepUs is written at the end of the body, so it may be read only once the run has ended.
  ASSERT_TRUE(PumpUntil([&] { return run->Ended(); }, 60000));
  std::printf("display step: %.1f us per WM_AFFMESTD round trip (%d steps)\n", perStepUs, kSteps);
  EXPECT_EQ(window->Tps.Text(), SecToStr((kSteps - 1) * 0.1));
}

namespace {
// The handler as it was: every control set at once, then a full pump.
void ShowAtOnce(TThermo& w, TVarDll& v, float celsius) {
  w.BarTher.SetPosition(BarPosition(celsius));
  w.Edit1.SetText(FormatReading(celsius));
  w.Edit2.SetText(FormatReading(static_cast<float>(celsius + 273.15)));
  w.Tps.SetText(SecToStr(v.Dxt2));
  MSG m;
  // Loops until no message is waiting, so repaints caused by the four controls count in this
  // figure.
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}
}  // namespace

TEST_F(DisplayBench, TheWindowsOwnCostPerDisplay) {
  constexpr int n = 300;
  double staged = 0, atOnce = 0;
  // The two ways take turns, so a drift in machine speed falls on both. The printed averages
  // divide by 2, which must match the number of rounds.
  for (int round = 0; round < 2; ++round) {
    record->r2 = -273.15f;
    staged += MicrosPerCall(n, [&](int k) {
      record->Dxt2 = k * 0.1;
      // Sent from the window's own thread, this calls the window procedure directly, without a
      // thread switch.
      SendMessageW(window->Handle(), WM_AFFMESTD, Bits(-50.0f + k * 0.1f), 0);
    });
    atOnce += MicrosPerCall(n, [&](int k) {
      record->Dxt2 = k * 0.1;
      ShowAtOnce(*window, *record, -50.0f + k * 0.1f);
    });
  }
  std::printf("window's own cost per display (rising readings, same thread): staged %.1f us, "
              "every control at once %.1f us, ratio %.3f\n",
              staged / 2, atOnce / 2, Ratio(staged, atOnce));
  // Each call stages new values for all four controls, so every catch-up has real changes to show.
  const double catchUp = MicrosPerCall(n, [&](int k) {
    window->BarTher.StagePosition(k % 400);
    window->Edit1.StageText(FormatReading(k));
    window->Edit2.StageText(FormatReading(k + 273.15));
    window->Tps.StageText(SecToStr(k * 0.1));
    window->CatchUp();
  });
  // From here the parts of a catch-up are timed one by one, to show where its time goes.
  const double timeField = MicrosPerCall(n, [&](int k) { window->Tps.SetText(SecToStr(k * 0.1)); });
  const double reading = MicrosPerCall(n, [&](int k) { window->Edit1.SetText(FormatReading(k)); });
  const double bar = MicrosPerCall(n, [&](int k) { window->BarTher.SetPosition(k % 400); });
  const double pump = MicrosPerCall(n, [&](int) { forms::ProcessMessages(); });
  const double clock = MicrosPerCall(n, [&](int k) { (void)SecToStr(k * 0.1); });
  // WM_NULL asks for no work, which leaves the bare cost of sending.
  const double message = MicrosPerCall(n, [&](int) { SendMessageW(window->Edit1.Handle(), WM_NULL, 0, 0); });
  std::printf("one catch-up of the four controls %.1f us (paint not counted): time field %.1f, one reading %.1f, "
              "bar %.1f; pending messages with none waiting %.1f, time text alone %.1f, "
              "a message to a control %.1f\n",
              catchUp, timeField, reading, bar, pump, clock, message);
  // The time field measurement wrote this text last, with k = 299, giving 29.9; the measurements
  // after it set other controls or none.
  EXPECT_EQ(window->Tps.Text(), SecToStr((n - 1) * 0.1));
}

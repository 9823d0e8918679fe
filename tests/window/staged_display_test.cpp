// The readings are staged: whoever asks a control (automation, screen
// readers, the host kit) gets the new value when the send returns, while the
// control's own window takes it at the form's next catch-up.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "module/time_text.h"
#include "window/bar_position.h"
#include "module/host_messages.h"
#include "window_fixture.h"

#include <commctrl.h>

namespace {

// What the standard class itself holds, past our window procedure: what it
// draws on its next paint.
std::wstring ClassText(HWND h) {
  const auto proc = reinterpret_cast<WNDPROC>(GetClassLongPtrW(h, GCLP_WNDPROC));
  wchar_t buf[64] = {};
  const LRESULT n = CallWindowProcW(proc, h, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buf));
  return std::wstring(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

int ClassPosition(HWND h) {
  const auto proc = reinterpret_cast<WNDPROC>(GetClassLongPtrW(h, GCLP_WNDPROC));
  return static_cast<int>(CallWindowProcW(proc, h, PBM_GETPOS, 0, 0));
}

// As another thread or process reads a control: by its messages.
std::wstring AskText(HWND h) {
  const LRESULT n = SendMessageW(h, WM_GETTEXTLENGTH, 0, 0);
  std::wstring s(static_cast<size_t>(std::max<LRESULT>(n, 0)) + 1, L'\0');
  const LRESULT got = SendMessageW(h, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()));
  s.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return got == n ? s : L"<length " + std::to_wstring(n) + L" but text " + s + L">";
}

}  // namespace

class StagedDisplayTest : public WindowFixture {
 protected:
  HWND E1() const { return window->Edit1.Handle(); }
  HWND E2() const { return window->Edit2.Handle(); }
  HWND Time() const { return window->Tps.Handle(); }
  HWND Bar() const { return window->BarTher.Handle(); }

  bool Drawn() const {
    return ClassText(E1()) == AskText(E1()) && ClassText(E2()) == AskText(E2()) &&
           ClassText(Time()) == AskText(Time()) && ClassPosition(Bar()) == window->BarTher.Position();
  }
  bool NothingLeftToPaint() const {
    for (HWND h : {E1(), E2(), Time(), Bar()})
      if (GetUpdateRect(h, nullptr, FALSE)) return false;
    return true;
  }
  void Show(float celsius, double time) {
    record->Dxt2 = time;
    SendMessageW(window->Handle(), WM_AFFMESTD, Bits(celsius), 0);
  }
};

TEST_F(StagedDisplayTest, EveryReadingControlIsCurrentWhenTheSendReturns) {
  // Rising, falling, clamped and not a number: each step's expected look.
  const float sent[] = {-150.0f, 21.5f, 20.0f, 22.5f, 350.0f, 299.0f, 23.5f};
  std::vector<std::string> faults;
  record->r2 = -273.15f;
  auto run = StartBody([&](TCalMesure& r) {
    r.VTp2.SetLength(1);
    float shown = -1000.0f;
    for (size_t k = 0; k < std::size(sent); ++k) {
      r.VTp2[0] = sent[k];
      r.PDDllT->Dxt2 = 0.1 * static_cast<double>(k + 1);
      r.SendDisplay();
      shown = std::max(shown, std::clamp(sent[k], -100.0f, 300.0f));
      const std::wstring want[] = {FormatReading(shown), FormatReading(static_cast<float>(shown + 273.15)),
                                   SecToStr(r.PDDllT->Dxt2)};
      const std::wstring got[] = {AskText(E1()), AskText(E2()), AskText(Time())};
      for (int c = 0; c < 3; ++c)
        if (got[c] != want[c]) faults.push_back("step " + std::to_string(k) + " control " + std::to_string(c));
      if (SendMessageW(Bar(), PBM_GETPOS, 0, 0) != BarPosition(shown))
        faults.push_back("step " + std::to_string(k) + " bar");
    }
  });
  ASSERT_TRUE(PumpUntil([&] { return run->Ended(); }, 10000));
  EXPECT_TRUE(faults.empty()) << faults.size() << " stale answers, first: " << faults.front();
}

TEST_F(StagedDisplayTest, AStagedTextIsCutAsTheStandardClassCutsIt) {
  record->r2 = -273.15f;
  Show(21.5f, 0.1);
  Show(22.25f, 0.2);  // within the interval: staged, not yet drawn
  wchar_t buf[4] = {L'x', L'x', L'x', L'x'};
  EXPECT_EQ(SendMessageW(E1(), WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buf)), 3);
  EXPECT_EQ(std::wstring(buf), FormatReading(22.25).substr(0, 3));
  EXPECT_EQ(SendMessageW(E1(), WM_GETTEXT, 0, reinterpret_cast<LPARAM>(buf)), 0);
  EXPECT_EQ(window->Edit1.Text(), FormatReading(22.25));
  EXPECT_EQ(window->Tps.Text(), SecToStr(0.2));
}

TEST_F(StagedDisplayTest, TheDrawnStateCatchesUpOnceTheReadingsStop) {
  record->r2 = -273.15f;
  for (int k = 0; k < 50; ++k) Show(-50.0f + k, 0.1 * (k + 1));
  const bool lagged = !Drawn();
  ASSERT_TRUE(PumpUntil([&] { return Drawn() && NothingLeftToPaint(); }, 2000))
      << "drawn " << testing::PrintToString(ClassText(E1())) << ", asked " << testing::PrintToString(AskText(E1()));
  EXPECT_FALSE(window->HasStagedContent());
  EXPECT_EQ(ClassText(Time()), SecToStr(5.0));
  EXPECT_EQ(ClassPosition(Bar()), 100 + (-50 + 49));
  std::printf("drawn state lagged behind the readers after the burst: %s\n", lagged ? "yes" : "no");
}

TEST_F(StagedDisplayTest, TheDrawnStateKeepsUpDuringALongRunOfSends) {
  std::atomic<bool> stop{false};
  std::atomic<int> sends{0};
  record->r2 = -273.15f;
  auto run = StartBody([&](TCalMesure& r) {
    r.VTp2.SetLength(1);
    for (int k = 0; k < 200000 && !stop; ++k) {
      r.VTp2[0] = -100.0 + k * 0.01;
      r.PDDllT->Dxt2 = 0.1 * (k + 1);
      r.SendDisplay();
      ++sends;
    }
  });
  // While the sends go on, the time field's own window moves again and again.
  std::vector<std::wstring> drawn;
  PumpUntil([&] {
    const std::wstring t = ClassText(Time());
    if (drawn.empty() || drawn.back() != t) drawn.push_back(t);
    return drawn.size() >= 5 || run->Ended();
  }, 10000);
  stop = true;
  ASSERT_TRUE(PumpUntil([&] { return run->Ended(); }, 10000));
  EXPECT_GE(drawn.size(), 5u) << "after " << sends << " sends";
  EXPECT_FALSE(run->Ended() && sends == 200000) << "the run ended before the check";
}

TEST_F(StagedDisplayTest, PauseAndPowerOffDrawTheLastReadingAtOnce) {
  // A run that has ended, so that Pause and Power off have one to act on.
  ClickPower();
  ASSERT_TRUE(window->AM.Down());
  ClickPower();
  ASSERT_TRUE(PumpUntil([&] { return window->Run->Ended(); }));
  window->AM.SetDown(true);
  window->Pause.SetEnabled(true);
  record->r2 = -273.15f;
  // A send that comes 40 ms or more after the last drawing draws at once; on
  // a busy machine sends that far apart are made until one stays staged.
  double time = 0;
  auto showUntilStaged = [&] {
    for (int k = 0; k < 50 && (k < 2 || !window->HasStagedContent()); ++k) {
      time += 0.1;
      Show(10.0f + static_cast<float>(time), time);
    }
  };
  showUntilStaged();
  ASSERT_TRUE(window->HasStagedContent());
  ClickPause();
  EXPECT_TRUE(Drawn()) << "at Pause";
  ClickPause();
  showUntilStaged();
  ASSERT_TRUE(window->HasStagedContent());
  ClickPower();  // Power was on: this is Power off
  EXPECT_FALSE(window->AM.Down());
  EXPECT_TRUE(Drawn()) << "at Power off";
  EXPECT_EQ(ClassText(Time()), SecToStr(time));
}

TEST_F(StagedDisplayTest, TheEndOfARunDrawsTheLastReading) {
  record->r2 = -273.15f;
  std::atomic<bool> drawnAtEnd{false};
  auto run = StartBody([&](TCalMesure& r) {
    r.VTp2.SetLength(1);
    for (int k = 0; k < 3; ++k) {
      r.VTp2[0] = 30.0 + k;
      r.PDDllT->Dxt2 = 0.1 * (k + 1);
      r.SendDisplay();
    }
    r.s1 = L"Time reached";
    r.FinMesure();
    // Asked of the class itself by the run's thread, before the window pumps again.
    drawnAtEnd = ClassText(E1()) == FormatReading(32.0) && ClassText(Time()) == SecToStr(0.3);
  });
  ASSERT_TRUE(PumpUntil([&] { return run->Ended(); }, 10000));
  EXPECT_TRUE(drawnAtEnd);
}

// Only sent messages are served here, as a thread that waits in a send is
// served: the posted clicks get through by the display handler's own pump.
TEST_F(StagedDisplayTest, ClicksGetThroughWhileARunKeepsSending) {
  std::atomic<int> sends{0};
  record->r2 = -273.15f;
  auto run = StartBody([&](TCalMesure& r) {
    r.VTp2.SetLength(1);
    for (int k = 0; k < 200000; ++k) {
      r.VTp2[0] = k * 0.001;
      r.SendDisplay();  // halts at its safe point when paused, throws when stopped
      ++sends;
    }
  });
  auto serveSentOnly = [&](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ScaledMs(10000));
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_SENDMESSAGE, 0);
      MSG m;
      PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    return true;
  };
  ASSERT_TRUE(serveSentOnly([&] { return sends > 50; }));
  PostMessageW(window->Pause.Handle(), BM_CLICK, 0, 0);
  ASSERT_TRUE(serveSentOnly([&] { return window->Pause.Down(); })) << "Pause did not get through";
  PumpFor(50);
  const int halted = sends;
  PumpFor(100);
  EXPECT_LE(sends - halted, 1) << "the run goes on while paused";
  ClickPause();
  ASSERT_TRUE(serveSentOnly([&] { return sends > halted + 50; }));
  PostMessageW(window->AM.Handle(), BM_CLICK, 0, 0);
  ASSERT_TRUE(serveSentOnly([&] { return run->Ended(); })) << "Power off did not get through";
  EXPECT_FALSE(window->AM.Down());
  EXPECT_LT(sends, 200000);
}

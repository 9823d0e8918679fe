// Power, Pause and the end of a run, with stand-in run bodies.
#include <atomic>
#include <chrono>

#include "run/run_messages.h"
#include "module/time_text.h"
#include "module/host_messages.h"
#include "module/texts.h"
#include "tests/support/process_counters.h"
#include "tests/window/window_fixture.h"

using namespace std::chrono_literals;

class RunTest : public WindowFixture {
 protected:
  // False when the run has not ended within ms.
  bool WaitEnded(const std::shared_ptr<RunControl>& run, int ms = 5000) {
    return PumpUntil([&] { return run->Ended(); }, ms);
  }
  std::wstring Panel(int i) { return window->Erreur.PanelText(i); }
};

TEST_F(RunTest, PowerOnTellsTheHostJournalsTheStartAndPowerOffStops) {
  params[9] = 0.0;  // the start line does not depend on the journal switch
  ClickPower();
  ASSERT_TRUE(window->AM.Down());
  ASSERT_GE(host.HostMessages().size(), 4u);
  EXPECT_EQ(host.HostMessages()[0].msg, WM_HOST_RUNSTATE);
  EXPECT_EQ(host.HostMessages()[0].wParam, 1u);
  ASSERT_EQ(host.Journal().size(), 1u);
  EXPECT_EQ(host.Journal()[0].kind, 3);
  EXPECT_EQ(host.Journal()[0].text, L"0101;Pradelin.dll;" + Panel(0));
  EXPECT_EQ(Panel(0).rfind(LoadText(212), 0), 0u);
  EXPECT_EQ(Panel(1), L"");
  EXPECT_EQ(window->AM.Caption(), L"On");
  EXPECT_TRUE(window->Pause.Enabled());
  EXPECT_EQ(window->Tps.Text(), L"00:00:00:000000");
  EXPECT_EQ(window->Edit1.Text(), L"");
  EXPECT_EQ(record->Dft, 1e37);

  ClickPower();
  EXPECT_FALSE(window->AM.Down());
  EXPECT_EQ(window->AM.Caption(), L"Off");
  EXPECT_FALSE(window->Pause.Enabled());
  EXPECT_EQ(Panel(0).rfind(LoadText(222), 0), 0u);
  EXPECT_EQ(Count(WM_HOST_RUNSTATE, 0), 1u);
  EXPECT_EQ(host.Journal().size(), 1u) << "no journal line at Power off";
  ASSERT_TRUE(WaitEnded(window->Run));
  EXPECT_EQ(Count(WM_HOST_RUNSTATE, 0), 1u);
}

TEST_F(RunTest, TheEndTimeIsReadFromTheMaskedField) {
  window->T2.SetText(L"01:30:00:500000");
  ClickPower();
  // 1 h is 3600 s, 30 min is 1800 s and the last group is microseconds, 500000 being 0.5 s: 5400.5
  // in all.
  EXPECT_DOUBLE_EQ(record->Dft, 5400.5);
  EXPECT_FLOAT_EQ(record->r2, -273.15f);
  ClickPower();
}

// What one end is expected to journal. pointLines counts the 0132 lines carrying the message,
// endLines the 0101 lines carrying the status text. Switching the journal off drops both; an empty
// message drops only the first.
struct EndCase {
  const char* name;
  bool journal;
  const wchar_t* message;
  size_t pointLines;
  size_t endLines;
};

TEST_F(RunTest, FinMesureResetsTheWindowAndJournalsInOrder) {
  const EndCase cases[] = {
      {"journal on", true, L"Time reached", 1, 1},
      {"journal off", false, L"Time reached", 0, 0},
      {"empty message", true, L"", 0, 1},
  };
  for (const auto& c : cases) {
    host.Clear();
    auto run = StartBody([&](TCalMesure& r) {
      r.PtInter = c.journal;
      r.PDDllT->ActivJournal = false;  // FinMesure restores the run's switch
      r.s1 = c.message;
      r.FinMesure();
    });
    ASSERT_TRUE(WaitEnded(run)) << c.name;
    EXPECT_FALSE(window->AM.Down()) << c.name;
    EXPECT_FALSE(window->Pause.Enabled()) << c.name;
    EXPECT_EQ(window->AM.Caption(), L"Off");
    EXPECT_EQ(Panel(0).rfind(LoadText(222), 0), 0u) << c.name;
    EXPECT_EQ(Count(WM_HOST_RUNSTATE, 0), 1u) << c.name;
    ASSERT_EQ(host.Journal().size(), c.pointLines + c.endLines) << c.name;
    if (c.pointLines) {
      EXPECT_EQ(host.Journal()[0].kind, 0);
      const std::wstring expect = L"0132;Pradelin.dll;" + SecToStr(0) + L"*" +
                                  window->Caption() + L":" + c.message + L" ";
      EXPECT_EQ(host.Journal()[0].text.rfind(expect, 0), 0u) << c.name;
    }
    if (c.endLines) {
      EXPECT_EQ(host.Journal().back().text, L"0101;Pradelin.dll;" + Panel(0)) << c.name;
      EXPECT_EQ(host.Journal().back().kind, 3);
    }
    // The point line comes before RUNSTATE 0, the end line after it.
    std::vector<size_t> journalAt;
    size_t runstateAt = 0;
    const std::vector<HostMessage> sent = host.HostMessages();
    for (size_t k = 0; k < sent.size(); ++k) {
      if (sent[k].msg == WM_HOST_RUNSTATE) runstateAt = k;
      if (sent[k].msg == WM_HOST_JOURNAL) journalAt.push_back(k);
    }
    if (c.pointLines) {
      EXPECT_LT(journalAt.front(), runstateAt) << c.name;
    }
    if (c.endLines) {
      EXPECT_GT(journalAt.back(), runstateAt) << c.name;
    }
  }
}

TEST_F(RunTest, AMissingKernelEntryIsJournaledAlwaysAndTheRunEndsQuietly) {
  const std::pair<KernelEntry, const wchar_t*> cases[] = {
      {KernelEntry::CycMat, L"0101;Pradelin.dll;CycMat=nil, error = 1"},
      {KernelEntry::MathLock, L"0101;Pradelin.dll;MathLock=nil, error = 2"},
      {KernelEntry::Newton, L"0101;Pradelin.dll;Newton=nil, error = 3"},
      {KernelEntry::FuncCompo, L"0101;Pradelin.dll;FuncCompo=nil, error = 4"},
      {KernelEntry::CalCirLin, L"0101;Pradelin.dll;CalCirLin=nil, error = 6"},
  };
  for (const auto& [entry, line] : cases) {
    host.Clear();
    auto run = StartBody([&](TCalMesure& r) {
      r.PDDllT->ActivJournal = false;
      r.ReportMissingKernelEntry(entry);
    });
    ASSERT_TRUE(WaitEnded(run));
    ASSERT_EQ(host.Journal().size(), 1u);
    EXPECT_EQ(host.Journal()[0].text, line);
    EXPECT_EQ(host.Journal()[0].kind, 0);
    EXPECT_EQ(Count(WM_HOST_RUNSTATE, 0), 0u);
    EXPECT_TRUE(window->AM.Down()) << "the window still shows the run";
  }
}

struct MessagesCase {
  const wchar_t* text;
  std::vector<std::wstring> pieces;
};

TEST_F(RunTest, EcritMessagesJournalsEachClosedPiece) {
  const MessagesCase cases[] = {
      {L"a;b;", {L"a", L"b"}},
      {L";;;", {}},
      {L"one;;two;", {L"one", L"two"}},
      {L"a;tail", {L"a", L"tail"}},  // an unclosed last piece is reported too
      {L"", {}},
  };
  for (const auto& c : cases) {
    host.Clear();
    auto run = StartBody([&](TCalMesure& r) {
      r.PDDllT->ActivJournal = true;
      r.s2 = c.text;
      r.EcritMessages();
    });
    ASSERT_TRUE(WaitEnded(run));
    ASSERT_EQ(host.Journal().size(), c.pieces.size()) << c.text;
    for (size_t k = 0; k < c.pieces.size(); ++k) {
      const std::wstring head = L"*" + window->Caption() + L":" + c.pieces[k] + L" ";
      EXPECT_NE(host.Journal()[k].text.find(head), std::wstring::npos) << host.Journal()[k].text;
    }
  }
}

TEST_F(RunTest, PauseHaltsTheRunAtASafePointAndResumeContinues) {
  // Both variables are shared with the run's thread by reference, so they have to outlive the run;
  // the test waits for its end before returning.
  std::atomic<bool> heldAtSafePoint{false};
  std::atomic<int> steps{0};
  auto run = StartBody([&](TCalMesure& r) {
    // The bound lets the loop finish by itself if nothing stops the run.
    while (steps < 1000000) {
      // Pause is only released by the test: a safe point entered with it
      // set holds the run. Seen, not timed, so a slow machine cannot pass a
      // step between two looks.
      if (r.Control()->PauseRequested()) heldAtSafePoint = true;
      r.Control()->SafePoint();
      heldAtSafePoint = false;
      ++steps;
      Sleep(1);
    }
  });
  ASSERT_TRUE(PumpUntil([&] { return steps > 3; }));
  ClickPause();
  EXPECT_TRUE(window->Pause.Down());
  ASSERT_TRUE(PumpUntil([&] { return heldAtSafePoint.load(); })) << "no safe point after Pause";
  // Read only once the run was seen entering a safe point with Pause set. It adds to steps after
  // leaving that point, so the number must stand still until Pause is released.
  const int halted = steps;
  PumpFor(100);
  EXPECT_EQ(steps, halted);
  ClickPause();
  EXPECT_FALSE(window->Pause.Down());
  // Finishing the held step adds just one, so passing halted + 3 takes further full turns of the
  // loop.
  EXPECT_TRUE(PumpUntil([&] { return steps > halted + 3; }));
  ClickPause();
  PumpFor(30);
  ClickPower();  // Power off while paused ends the run
  EXPECT_TRUE(WaitEnded(run));
  EXPECT_FALSE(window->Pause.Down());
}

TEST_F(RunTest, AQuietEndLeavesPowerOnAndTheNextClicksActOnNoDeadThread) {
  // The exception ends the run without FinMesure, so nothing resets the window and Power stays
  // down.
  auto run = StartBody([](TCalMesure&) { throw std::runtime_error("inside the run"); });
  ASSERT_TRUE(WaitEnded(run));
  EXPECT_TRUE(window->AM.Down());
  ClickPower();  // off, on an ended run
  // The one message comes from this click; the run that threw sent none.
  EXPECT_EQ(Count(WM_HOST_RUNSTATE, 0), 1u);
  ClickPower();  // a fresh run, which goes on until Power off
  // run still owns the old control, so a new one cannot reuse its address and the pointer
  // comparison is reliable.
  EXPECT_NE(window->Run, run);
  ClickPower();
  EXPECT_TRUE(WaitEnded(window->Run));
}

TEST_F(RunTest, AnEndThatPowerOffOvertookTellsTheHostNothingMore) {
  std::atomic<bool> release{false};
  auto run = StartBody([&](TCalMesure& r) {
    while (!release) Sleep(1);
    r.PtInter = true;
    r.s1 = L"late";
    r.FinMesure();
  });
  ClickPower();  // off: the window has told the host
  const std::wstring shown = Panel(0);
  // The run's own end reaching the window after Power off is refused.
  const std::wstring status = L"End of the run";
  EXPECT_EQ(SendMessageW(window->Handle(), WM_RUN_ENDVIEW, reinterpret_cast<WPARAM>(run.get()),
                         reinterpret_cast<LPARAM>(&status)),
            0);
  EXPECT_EQ(Panel(0), shown);
  release = true;
  ASSERT_TRUE(WaitEnded(run));
  EXPECT_EQ(Count(WM_HOST_RUNSTATE, 0), 1u);
  EXPECT_TRUE(host.Journal().empty()) << "no line from the run";
}

TEST_F(RunTest, FinMesureStopsWhenTheWindowRefusesTheEnd) {
  // A window that answers no run message, as after Power off overtook the end.
  HWND deaf = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  auto run = StartBody([&](TCalMesure& r) {
    r.Hwdle = deaf;
    r.PtInter = true;
    r.s1 = L"refused";
    r.FinMesure();
  });
  ASSERT_TRUE(WaitEnded(run));
  EXPECT_EQ(Count(WM_HOST_RUNSTATE, 0), 0u);
  EXPECT_TRUE(host.Journal().empty()) << "no line from the run";
  DestroyWindow(deaf);
  ClickPower();
}

TEST_F(RunTest, TheRecordOutlivesAClosedWindowUntilItsRunIsDone) {
  std::atomic<bool> release{false};
  auto run = StartBody([&](TCalMesure& r) {
    while (!release) Sleep(1);
    r.s1 = L"late";
    r.FinMesure();       // stopped: quiet
    r.SendDisplay();     // throws RunStopped at its safe point
  });
  // The weak pointer watches the record without keeping it alive. Once the test's own share is
  // dropped below, the fixture no longer hides who else holds it.
  std::weak_ptr<TVarDll> rec = record;
  record.reset();
  ClickPower();
  SendMessageW(window->Handle(), WM_CLOSE, 0, 0);
  PumpFor(20);
  EXPECT_FALSE(rec.expired()) << "the run still holds the record";
  release = true;
  ASSERT_TRUE(WaitEnded(run));
  // The record may be let go slightly after Ended turns true, so its release is awaited rather
  // than checked at once.
  EXPECT_TRUE(PumpUntil([&] { return rec.expired(); }, 2000));
}

TEST_F(RunTest, AStoppedRunFinishingLateDoesNotTouchTheNextRun) {
  std::atomic<bool> release{false};
  auto old = StartBody([&](TCalMesure& r) {
    while (!release) Sleep(1);
    r.PtInter = true;
    r.s1 = L"stale";
    r.FinMesure();
  });
  ClickPower();  // off
  ClickPower();  // on: a new run waits for the old one
  // Copied now so that the second run can still be awaited whatever window->Run holds later.
  const auto fresh = window->Run;
  EXPECT_NE(fresh, old);
  // Released only after both clicks, so the old run reaches FinMesure when the window already
  // belongs to the fresh one.
  release = true;
  ASSERT_TRUE(WaitEnded(old));
  EXPECT_TRUE(window->AM.Down()) << "the old run's end changed the new run's window";
  ClickPower();  // the fresh run goes on until Power off
  EXPECT_TRUE(WaitEnded(fresh));
}

TEST_F(RunTest, TwoWindowsRunAtOnce) {
  auto second = Open();
  TThermo* other = second->PThermo;
  ClickPower();
  // ClickPower acts on the fixture's window, so the second one gets its click directly. Both
  // report to the same host, hence the counts of 2.
  SendMessageW(other->AM.Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(window->AM.Down());
  EXPECT_TRUE(other->AM.Down());
  EXPECT_EQ(Count(WM_HOST_RUNSTATE, 1), 2u);
  ClickPower();
  SendMessageW(other->AM.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(Count(WM_HOST_RUNSTATE, 0), 2u);
}

TEST_F(RunTest, ManyPowerCyclesLeakNoThreadOrHandle) {
  auto cycle = [&] {
    ClickPower();
    ClickPower();
    ASSERT_TRUE(WaitEnded(window->Run));
    host.Clear();  // the host's own log is not the module's memory
  };
  for (int k = 0; k < 10; ++k) cycle();  // warm-up: caches, first-use objects
  PumpFor(50);
  const ProcessCounters before = ReadProcessCounters();
  for (int k = 0; k < 200; ++k) cycle();
  // The thread marks its run ended just before it returns.
  PumpUntil([&] { return ThreadsOfThisProcess() <= before.threads; }, 5000);
  PumpFor(50);
  const ProcessCounters after = ReadProcessCounters();
  // On a busy machine the heap's high water moves by a few megabytes over
  // 200 runs; a leak of a run's arrays (over 80 KB a run) still shows.
  CounterMargins margins;
  margins.privateBytes = 16u << 20;
  EXPECT_EQ(CountersGrown(before, after, margins), "")
      << "before: " << before.Text() << "\nafter:  " << after.Text();
}

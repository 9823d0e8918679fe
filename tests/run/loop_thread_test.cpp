// The time loop on a real measuring thread with its window and a recording
// host: component messages in the journal, the end of a run, a stop, Pause
// while the run is inside the kernel, two runs taking turns in the kernel.
#include <algorithm>

#include "host/bench.h"
#include "engine/engine_phases.h"
#include "module/time_text.h"
#include "module/host_messages.h"
#include "module/texts.h"
#include "tests/window/window_fixture.h"
#include "tests/support/lock_probe.h"
#include "tests/engine/loop/set_up_state.h"

namespace {

class LoopThread : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(kernel.Ok()) << kernel.Error();
    module::SetKernelLib(kernel.Handle());
    auto mathLock = reinterpret_cast<uint64_t (*)()>(
        reinterpret_cast<void*>(GetProcAddress(kernel.Handle(), "MathLock")));
    ASSERT_NE(mathLock, nullptr);
    lock = reinterpret_cast<HANDLE>(mathLock());
    params[param::kNewtonMax] = 1;
    params[param::kSubStepMax] = 8;
  }
  void TearDown() override {
    WindowFixture::TearDown();
    module::SetKernelLib(nullptr);
  }

  // A run whose body is the time loop over a one-branch circuit, ended as
  // Execute ends it.
  std::shared_ptr<RunControl> StartLoop(TThermo* w, SharedVarDll rec) {
    const HANDLE mutex = lock;
    auto body = [mutex](TCalMesure& r) {
      SizeAsSetUp(r, BranchesOnly(1, 1, 0), mutex);
      if (RunTimeLoop(r, r) == PhaseEnd::kWithMessage) r.FinMesure();
    };
    w->AM.SetDown(true);
    w->Pause.SetEnabled(true);
    w->Run = TCalMesure::Create(std::move(rec), w->Handle(), nullptr, body);
    return w->Run;
  }
  std::shared_ptr<RunControl> StartLoop() { return StartLoop(window, record); }

  // A run that never ends by time, caught inside a kernel call of 150 ms.
  void StartInsideASlowKernelCall(std::shared_ptr<RunControl>* run) {
    record->Dft = 1e37;
    KernelScript s;
    s.Data().DelayMs = 150;
    ASSERT_TRUE(kernel.Script(s));
    *run = StartLoop();
    ASSERT_TRUE(PumpUntil([&] { return kernel.Busy() == 1; }));
  }

  bool Ended(const std::shared_ptr<RunControl>& run, int ms = 10000) {
    return PumpUntil([&] { return run->Ended(); }, ms);
  }
  std::wstring PointLine(double dxt, const std::wstring& message) const {
    return L"0132;Pradelin.dll;" + SecToStr(dxt) + L"*" + window->Caption() + L":" + message + L" ";
  }

  KernelModule& kernel = LoadedKernel();
  HANDLE lock = nullptr;
};

struct MessageCase {
  const char* name;
  int call;  // FuncCompo call (from 0): 0 and 1 in the first sub-step, 2 and 3 in the last
  const wchar_t* ano;
  bool journal;
  std::vector<std::wstring> pieces;
};

TEST_F(LoopThread, ComponentMessagesReachTheJournalFromTheLastSubStepOnly) {
  const MessageCase cases[] = {
      {"last sub-step", 2, L"a;b;", true, {L"a", L"b"}},
      {"earlier sub-step", 0, L"a;b;", true, {}},
      {"unclosed last piece", 3, L"a;tail", true, {L"a", L"tail"}},
      {"no closing at all", 2, L"tail", true, {L"tail"}},
      {"journal off", 2, L"a;b;", false, {}},
  };
  for (const MessageCase& c : cases) {
    host.Clear();
    params[param::kJournal] = c.journal ? 1.0 : 0.0;
    record->Dft = 0.05;
    // iB 2: the first Newton call fails, every later one converges.
    ASSERT_TRUE(kernel.Script(KernelScript().Newton({true}).FuncStep(c.call, false, 1, c.ano)));
    const auto run = StartLoop();
    ASSERT_TRUE(Ended(run)) << c.name;
    EXPECT_FALSE(window->AM.Down()) << c.name << ": FinMesure ended the run";
    EXPECT_EQ(Count(WM_HOST_RUNSTATE, 0), 1u) << c.name;
    const size_t ends = c.journal ? 2 : 0;  // "Time reached", then the end line
    const std::vector<JournalLine> lines = host.Journal();
    ASSERT_EQ(lines.size(), c.pieces.size() + ends) << c.name;
    for (size_t k = 0; k < c.pieces.size(); ++k) {
      EXPECT_EQ(lines[k].text.rfind(PointLine(0.1, c.pieces[k]), 0), 0u)
          << c.name << ": " << std::string(lines[k].text.begin(), lines[k].text.end());
      EXPECT_EQ(lines[k].kind, kLinePoint);
    }
    if (c.journal) {
      const JournalLine& reached = lines[c.pieces.size()];
      EXPECT_EQ(reached.text.rfind(PointLine(0.2, LoadText(145)), 0), 0u) << c.name;
      EXPECT_EQ(lines.back().kind, kLineStartEnd);
      EXPECT_EQ(lines.back().text, L"0101;Pradelin.dll;" + window->Erreur.PanelText(0));
    }
    EXPECT_EQ(kernel.Count(kKitFuncCompo), 4) << c.name;
  }
}

TEST_F(LoopThread, EndingByTimeShowsTheLastReadingAndTime) {
  record->Dft = 0.35;
  record->r2 = -273.15f;
  ASSERT_TRUE(kernel.Script(KernelScript().Temperature(0, 21.5, 1.0)));
  const auto run = StartLoop();
  ASSERT_TRUE(Ended(run));
  EXPECT_EQ(window->Edit1.Text(), L"+23.5");
  EXPECT_EQ(window->Tps.Text(), SecToStr(0.1 + 0.1 + 0.1));
  EXPECT_EQ(window->Erreur.PanelText(0).rfind(LoadText(222), 0), 0u);
  EXPECT_EQ(kernel.Count(kKitNewton), 3);
}

TEST_F(LoopThread, AStopRequestEndsTheRunQuietly) {
  record->Dft = 1e37;
  ASSERT_TRUE(kernel.Script(KernelScript()));
  const auto run = StartLoop();
  ASSERT_TRUE(PumpUntil([&] { return kernel.Count(kKitNewton) >= 3; }));
  ClickPower();  // off: the window tells the host and shows the end itself
  const int atStop = kernel.Count(kKitNewton);
  ASSERT_TRUE(Ended(run));
  EXPECT_LE(kernel.Count(kKitNewton), atStop + 1) << "at most the call under way";
  EXPECT_TRUE(host.Journal().empty()) << "no journal line from the thread";
  EXPECT_EQ(Count(WM_HOST_RUNSTATE, 0), 1u) << "sent by the window only";
  EXPECT_EQ(ProbeLock(lock), LockState::kFree);
}

TEST_F(LoopThread, PauseInsideAKernelCallHaltsAfterItWithTheLockFree) {
  std::shared_ptr<RunControl> run;
  ASSERT_NO_FATAL_FAILURE(StartInsideASlowKernelCall(&run));
  ClickPause();
  // The call under way finishes; the run halts at its next safe point.
  ASSERT_TRUE(PumpUntil([&] { return kernel.Busy() == 0 && ProbeLock(lock) == LockState::kFree; }));
  PumpFor(100);
  const int halted = static_cast<int>(kernel.Calls().size());
  PumpFor(400);
  EXPECT_EQ(static_cast<int>(kernel.Calls().size()), halted) << "no call while paused";
  EXPECT_EQ(ProbeLock(lock), LockState::kFree);
  ClickPause();
  EXPECT_TRUE(PumpUntil([&] { return static_cast<int>(kernel.Calls().size()) > halted; }));
  ClickPower();
  ASSERT_TRUE(Ended(run));
  EXPECT_EQ(kernel.Busy(), 0);
}

TEST_F(LoopThread, PowerOffInsideAKernelCallEndsTheRunAfterItQuietly) {
  std::shared_ptr<RunControl> run;
  ASSERT_NO_FATAL_FAILURE(StartInsideASlowKernelCall(&run));
  const int inside = static_cast<int>(kernel.Calls().size());
  ClickPower();
  ASSERT_TRUE(Ended(run));
  EXPECT_EQ(static_cast<int>(kernel.Calls().size()), inside + 1) << "only the call under way";
  EXPECT_EQ(kernel.Busy(), 0);
  EXPECT_EQ(ProbeLock(lock), LockState::kFree);
  EXPECT_TRUE(host.Journal().empty());
  EXPECT_EQ(Count(WM_HOST_RUNSTATE, 0), 1u);
}

TEST_F(LoopThread, TwoRunsTakeTurnsInTheKernelAndBothEndByTime) {
  constexpr uint32_t kDelay = 20;
  SharedVarDll second = Open();
  TThermo* other = second->PThermo;
  record->Dft = second->Dft = 0.35;
  KernelScript s;
  s.Data().DelayMs = kDelay;
  s.Data().ProbeLock = 1;
  ASSERT_TRUE(kernel.Script(s));
  const auto a = StartLoop();
  const auto b = StartLoop(other, second);
  ASSERT_TRUE(Ended(a, 20000));
  ASSERT_TRUE(Ended(b, 20000));
  EXPECT_FALSE(window->AM.Down());
  EXPECT_FALSE(other->AM.Down());
  EXPECT_EQ(Count(WM_HOST_RUNSTATE, 0), 2u);

  auto calls = kernel.Calls();
  ASSERT_EQ(calls.size(), 2u * 3 * (1 + 2));  // per run: 3 steps of Newton + 2 FuncCompo
  std::sort(calls.begin(), calls.end(),
            [](const KitKernelCall& x, const KitKernelCall& y) { return x.TickMs < y.TickMs; });
  int switches = 0;
  for (size_t k = 1; k < calls.size(); ++k) {
    switches += calls[k].ThreadId != calls[k - 1].ThreadId;
    // Each call sleeps inside the lock, so the next one cannot begin sooner.
    EXPECT_GE(calls[k].TickMs - calls[k - 1].TickMs, kDelay - 5) << k;
  }
  for (const KitKernelCall& c : calls) EXPECT_EQ(c.LockHeld, 1);
  EXPECT_GE(switches, 2) << "the two runs took turns";
}

}  // namespace

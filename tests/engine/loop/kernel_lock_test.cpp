// The kernel's shared lock: held for exactly one computing call at a time,
// free while the run journals, displays or waits at a safe point; an abandoned
// lock is taken and released, a failed wait ends the run.
#include "tests/engine/loop/loop_fixture.h"

namespace {

class KernelLockUse : public LoopTest {
 protected:
  void SetUp() override {
    LoopTest::SetUp();
    port.probe = KernelMutex();
  }
};

TEST_F(KernelLockUse, IsHeldAroundEachComputingCallAndNowhereElse) {
  for (const double solver : {0.0, 2.0}) {
    params[param::kSolver] = solver;
    params[param::kNewtonMax] = 1;
    record->Dft = 0.25;
    port.locksAtMessages.clear();
    port.locksAtDisplays.clear();
    port.displays.clear();
    std::vector<LockState> atSafePoints;
    port.onSafePoint = [&] { atSafePoints.push_back(ProbeLock(port.probe)); };
    KernelScript s = KernelScript().Newton({true, false, true});  // refinements too
    s.Data().ProbeLock = 1;
    s.Data().FuncCount = 1;
    s.Data().Func[0] = {0, 1, L"a;b;"};
    ASSERT_EQ(Run(s), Ended::kWithMessage) << solver;
    const auto calls = kernel->Calls();
    ASSERT_GE(calls.size(), 2u);
    for (const KitKernelCall& c : calls) EXPECT_EQ(c.LockHeld, 1) << solver << " " << c.Entry;
    // Only the Newton way calls FuncCompo, whose pieces are journaled.
    EXPECT_EQ(port.locksAtMessages.empty(), solver == 2.0) << solver;
    for (LockState l : port.locksAtMessages) EXPECT_EQ(l, LockState::kFree) << solver;
    for (LockState l : port.locksAtDisplays) EXPECT_EQ(l, LockState::kFree) << solver;
    for (LockState l : atSafePoints) EXPECT_EQ(l, LockState::kFree) << solver;
    EXPECT_EQ(port.locksAtDisplays.size(), 2u);
    EXPECT_EQ(atSafePoints.size(), calls.size() + port.displays.size());
    EXPECT_EQ(ProbeLock(port.probe), LockState::kFree);
  }
}

TEST_F(KernelLockUse, AnAbandonedLockIsTakenForTheCallAndReleasedAfterIt) {
  for (const double solver : {0.0, 2.0}) {
    params[param::kSolver] = solver;
    record->Dft = 0.05;
    Prepare(script);
    HANDLE abandoned = AbandonedMutex();
    run.hMutex = abandoned;
    ASSERT_EQ(RunPrepared(), Ended::kWithMessage) << solver;
    EXPECT_EQ(run.s1, L"Time reached");
    EXPECT_EQ(Count(solver == 2.0 ? kKitCalCirLin : kKitNewton), 1) << "the call was made";
    EXPECT_EQ(Count(kKitFuncCompo), solver == 2.0 ? 0 : 6);
    // The probe takes an abandoned mutex over as well, so whether the run
    // took it is asked first, here on the run's own thread.
    EXPECT_EQ(WaitForSingleObject(abandoned, 0), DWORD{WAIT_OBJECT_0}) << "taken: " << solver;
    ReleaseMutex(abandoned);
    EXPECT_EQ(ProbeLock(abandoned), LockState::kFree) << solver;
    CloseHandle(abandoned);
  }
}

struct FailedWaitCase {
  const char* name;
  bool linear;
  HANDLE lock;
};

TEST_F(KernelLockUse, AWaitThatFailsEndsTheRunWithAMessageAndNoCall) {
  // A handle value far above any this process opens: like a closed handle,
  // but never handed out again to a live object that the wait would block on.
  HANDLE closed = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x3FFFFF0));
  const FailedWaitCase cases[] = {
      {"null, Newton", false, nullptr},
      {"null, linear", true, nullptr},
      {"closed, Newton", false, closed},
      {"closed, linear", true, closed},
  };
  for (const FailedWaitCase& c : cases) {
    params[param::kSolver] = c.linear ? 2.0 : 0.0;
    for (const bool stopped : {false, true}) {
      Prepare(script);
      run.hMutex = c.lock;
      run.s1.clear();
      port.stop = false;
      // A stop that arrives during the wait: not yet seen at the safe point
      // before it, seen right after it.
      int asked = 0;
      port.stopWhen = [&] { return stopped && ++asked > 1; };
      if (stopped) {
        EXPECT_EQ(RunPrepared(), Ended::kQuietly) << c.name;
        EXPECT_TRUE(run.s1.empty()) << c.name;
      } else {
        EXPECT_EQ(RunPrepared(), Ended::kWithMessage) << c.name;
        EXPECT_EQ(run.s1, L"! Error wait MathLock") << c.name;
      }
      EXPECT_TRUE(kernel->Calls().empty()) << c.name;
      EXPECT_TRUE(port.displays.empty()) << c.name;
    }
  }
}

TEST_F(KernelLockUse, AFailedWaitBeforeAFuncCompoCallEndsTheRunToo) {
  Prepare(script);
  // The handle becomes unusable between the Newton call and the passes.
  port.onSafePoint = [&] {
    if (Count(kKitNewton) == 1) run.hMutex = nullptr;
  };
  ASSERT_EQ(RunPrepared(), Ended::kWithMessage);
  EXPECT_EQ(run.s1, L"! Error wait MathLock");
  EXPECT_EQ(Count(kKitFuncCompo), 0);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_TRUE(port.displays.empty());
  EXPECT_EQ(ProbeLock(port.probe), LockState::kFree);
}

struct MissingCase {
  const wchar_t* kernelFile;
  bool linear;
  KernelEntry entry;
  LockState atReport;  // the lookup of Newton and CalCirLin is made inside the lock
  int newton;
};

TEST_F(KernelLockUse, AMissingEntryIsReportedAndTheRunEndsQuietlyWithTheLockFree) {
  const MissingCase cases[] = {
      {L"fake_kernel_no_newton.dll", false, KernelEntry::Newton, LockState::kHeld, 0},
      {L"fake_kernel_no_calcirlin.dll", true, KernelEntry::CalCirLin, LockState::kHeld, 0},
      {L"fake_kernel_no_funccompo.dll", false, KernelEntry::FuncCompo, LockState::kFree, 1},
  };
  for (const MissingCase& c : cases) {
    UseKernel(c.kernelFile);
    params[param::kSolver] = c.linear ? 2.0 : 0.0;
    port.missing.clear();
    port.locksAtMissing.clear();
    ASSERT_EQ(Run(script), Ended::kQuietly);
    EXPECT_EQ(port.missing, std::vector<KernelEntry>{c.entry});
    EXPECT_EQ(port.locksAtMissing, std::vector<LockState>{c.atReport});
    EXPECT_EQ(Count(kKitNewton), c.newton);
    EXPECT_EQ(Count(kKitFuncCompo), 0);
    EXPECT_TRUE(port.displays.empty());
    EXPECT_TRUE(run.s1.empty());
    EXPECT_EQ(ProbeLock(port.probe), LockState::kFree);
  }
}

TEST_F(KernelLockUse, NoKernelAtAllIsAMissingEntry) {
  Prepare(script);
  module::SetKernelLib(nullptr);
  ASSERT_EQ(RunPrepared(), Ended::kQuietly);
  EXPECT_EQ(port.missing, std::vector<KernelEntry>{KernelEntry::Newton});
  EXPECT_EQ(ProbeLock(port.probe), LockState::kFree);
}

}  // namespace

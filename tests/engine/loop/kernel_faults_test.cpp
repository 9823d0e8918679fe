// What the loop does when the kernel misbehaves: leaves Ano unterminated or
// throws out of a call. The Ano buffer is freed and the lock released on
// every way out.
#include <stdexcept>

#include "module/texts.h"
#include "tests/engine/loop/counted_arrays.h"
#include "tests/engine/loop/exe_kernel.h"
#include "tests/engine/loop/loop_fixture.h"

namespace {

// Runs the loop against the executable's own kernel entries, with the same mutex probed from
// inside the kernel calls and from the port.
class KernelFaults : public LoopTest {
 protected:
  void SetUp() override {
    LoopTest::SetUp();
    TheExeKernel() = ExeKernel{};
    TheExeKernel().probe = KernelMutex();
    port.probe = KernelMutex();
  }
  // Sizes the run, then points KernelLib at this executable's own entries.
  void PrepareOwnKernel(const LoopShape& shape = {}) {
    // Sizing comes first, while the fixture's kernel is still set. The counters are reset last, so
    // that only allocations of the run itself are counted.
    Prepare(script, shape);
    module::SetKernelLib(GetModuleHandleW(nullptr));
    counted::Reset();
  }
  // A reference to the one static object: assigning a fresh ExeKernel to k resets what the
  // exported functions see.
  ExeKernel& k = TheExeKernel();
};

TEST_F(KernelFaults, AnUnterminatedAnoIsReadUpToItsLastUnitAndNoFurther) {
  k.anoUnterminated = true;
  record->Dft = 0.05;
  PrepareOwnKernel();
  ASSERT_EQ(RunPrepared(), Ended::kWithMessage);
  EXPECT_EQ(run.s1, LoadText(145)) << "the run went on to its end";
  ASSERT_EQ(port.messages.size(), 6u);
  for (const std::wstring& m : port.messages) {
    // 10000 bytes are 5000 units of two bytes. With no zero among them, only the capacity can stop
    // the read, and the final semicolon shows that the last unit was included.
    ASSERT_EQ(m.size(), 5000u);
    EXPECT_EQ(m.back(), L';');
  }
  EXPECT_EQ(counted::LiveAnoBlocks(), 0);
}

TEST_F(KernelFaults, EachCallGetsANewEmptyBufferOf10000Bytes) {
  record->Dft = 0.25;
  PrepareOwnKernel();
  ASSERT_EQ(RunPrepared(), Ended::kWithMessage);
  ASSERT_EQ(k.funcCalls, 12);
  EXPECT_EQ(counted::AnoBlocksAllocated(), 12);
  EXPECT_EQ(counted::MostLiveAnoBlocks(), 1) << "one buffer at a time";
  for (int c = 0; c < 12; ++c) {
    EXPECT_EQ(k.anoBytes[c], 10000u);
    EXPECT_TRUE(k.anoEmpty[c]);
    EXPECT_TRUE(k.anoGuardIntact[c]);
  }
  EXPECT_EQ(counted::LiveAnoBlocks(), 0);
}

struct ThrowCase {
  const char* name;
  bool linear;
  // Pointer to the member that holds the throwing call's number, so one loop can arm any of the
  // three entries.
  int ExeKernel::*throwsAt;
  int at;
};

TEST_F(KernelFaults, AnExceptionInsideACallReleasesTheLockAndFreesAno) {
  const ThrowCase cases[] = {
      {"Newton", false, &ExeKernel::newtonThrowsAt, 0},
      {"Newton, later", false, &ExeKernel::newtonThrowsAt, 2},
      {"CalCirLin", true, &ExeKernel::calCirLinThrowsAt, 1},
      {"FuncCompo op 5", false, &ExeKernel::funcThrowsAt, 1},
      {"FuncCompo op 6", false, &ExeKernel::funcThrowsAt, 5},
  };
  for (const ThrowCase& c : cases) {
    params[param::kSolver] = c.linear ? 2.0 : 0.0;
    PrepareOwnKernel();
    k = ExeKernel{};
    // The reset on the line before also cleared the probe set in SetUp; without it no lock states
    // would be recorded and the check on k.locks would pass on an empty list.
    k.probe = port.probe;
    k.*c.throwsAt = c.at;
    EXPECT_THROW(RunTimeLoop(run, port), std::runtime_error) << c.name;
    // The probe runs before the throw, so the throwing call is among those shown to hold the lock.
    for (LockState l : k.locks) EXPECT_EQ(l, LockState::kHeld) << c.name;
    EXPECT_EQ(ProbeLock(port.probe), LockState::kFree) << c.name;
    EXPECT_EQ(counted::LiveAnoBlocks(), 0) << c.name;
    EXPECT_EQ(record->ActivJournal, run.PtInter) << c.name << ": the journal switch is put back";
  }
}

TEST_F(KernelFaults, AnoIsFreedOnEveryWayOutOfAPass) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    Ended ended;
  };
  // Each case arranges one way out. In the last, the handle is cleared at a safe point after the
  // first FuncCompo call, so a later wait fails once buffers have already been in use.
  const Case cases[] = {
      {"end by time", [&] { record->Dft = 0.05; }, Ended::kWithMessage},
      {"component failed", [&] { k.funcFailsAt = 4; }, Ended::kWithMessage},
      {"unknown status", [&] { k.ok = 9; }, Ended::kWithMessage},
      {"stopped at a safe point", [&] { port.stopWhen = [&] { return k.funcCalls >= 2; }; },
       Ended::kStoppedAtSafePoint},
      {"stopped before the display", [&] { port.stopWhen = [&] { return k.funcCalls >= 6; }; },
       Ended::kQuietly},
      {"lock failed",
       [&] { port.onSafePoint = [&] { if (k.funcCalls) run.hMutex = nullptr; }; },
       Ended::kWithMessage},
  };
  for (const Case& c : cases) {
    // An end time that is never reached, so that the run ends only for the reason the case
    // arranges.
    record->Dft = 1e37;
    port.stop = false;
    port.stopWhen = nullptr;
    port.onSafePoint = nullptr;
    PrepareOwnKernel();
    k = ExeKernel{};
    // Must follow the resets above, which would undo the settings it makes in k, the port and the
    // record.
    c.arrange();
    EXPECT_EQ(RunPrepared(), c.ended) << c.name;
    // Without at least one allocation, the check for no live blocks would prove nothing.
    EXPECT_GT(counted::AnoBlocksAllocated(), 0) << c.name;
    EXPECT_EQ(counted::LiveAnoBlocks(), 0) << c.name;
    EXPECT_EQ(ProbeLock(port.probe), LockState::kFree) << c.name;
  }
}

}  // namespace

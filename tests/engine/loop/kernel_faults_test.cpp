// What the loop does when the kernel misbehaves: leaves Ano unterminated or
// throws out of a call. The Ano buffer is freed and the lock released on
// every way out.
#include <stdexcept>

#include "module/texts.h"
#include "tests/engine/loop/counted_arrays.h"
#include "tests/engine/loop/loop_fixture.h"

namespace {

// Tests edit script and record, then call PrepareCounted, then run the loop; the counts and the
// kernel's call log are read after that.
class KernelFaults : public LoopTest {
 protected:
  void SetUp() override {
    LoopTest::SetUp();
    port.probe = KernelMutex();
    Rescript();
  }
  // A fresh script whose every computing call probes the lock.
  void Rescript() {
    script = KernelScript();
    script.Data().ProbeLock = 1;
  }
  // Scripts the kernel and sizes the run; Ano blocks are counted from here.
  void PrepareCounted(const LoopShape& shape = {}) {
    Prepare(script, shape);
    // Comes after Prepare so that nothing allocated while scripting and sizing enters the counts.
    counted::Reset();
  }
  int FuncCalls() const { return Count(kKitFuncCompo); }
  // The lock as each computing call found it, from another thread.
  std::vector<int8_t> LocksInsideCalls() const {
    std::vector<int8_t> held;
    for (const KitKernelCall& c : kernel->Calls())
      if (c.Entry == kKitNewton || c.Entry == kKitCalCirLin || c.Entry == kKitFuncCompo)
        held.push_back(c.LockHeld);
    return held;
  }
};

// With the 2-byte wchar_t of Windows this is 10000 / 2 = 5000 units.
constexpr int32_t kAnoUnits = static_cast<int32_t>(counted::kAnoBytes / sizeof(wchar_t));

TEST_F(KernelFaults, AnUnterminatedAnoIsReadUpToItsLastUnitAndNoFurther) {
  script.Data().AnoFill = kKitAnoUnterminatedEvery;
  record->Dft = 0.05;
  PrepareCounted();
  ASSERT_EQ(RunPrepared(), Ended::kWithMessage);
  EXPECT_EQ(run.s1, LoadText(145)) << "the run went on to its end";
  // One display step makes two passes over three branches, so FuncCompo is called 2 * 3 = 6 times,
  // with one message for each call.
  ASSERT_EQ(port.messages.size(), 6u);
  for (const std::wstring& m : port.messages) {
    // The guard units behind the buffer are not zero, so reading on past the end would give a
    // longer text.
    ASSERT_EQ(m.size(), 5000u);
    EXPECT_EQ(m.back(), L';');
  }
  EXPECT_EQ(counted::LiveAnoBlocks(), 0);
  // Guards are examined when a block is freed, so this covers every counted block only because
  // none is still alive.
  EXPECT_EQ(counted::BrokenGuards(), 0);
}

TEST_F(KernelFaults, EachCallGetsANewEmptyBufferOf10000Bytes) {
  record->Dft = 0.25;
  PrepareCounted();
  ASSERT_EQ(RunPrepared(), Ended::kWithMessage);
  // Display steps 0.1 and 0.2 lie within 0.25, and each makes two passes over three branches: 2 *
  // 2 * 3 = 12.
  ASSERT_EQ(FuncCalls(), 12);
  EXPECT_EQ(counted::AnoBlocksAllocated(), 12);
  EXPECT_EQ(counted::MostLiveAnoBlocks(), 1) << "one buffer at a time";
  for (const KitKernelCall& c : Calls(kKitFuncCompo)) {
    EXPECT_EQ(c.Capacity, kAnoUnits) << c.Sequence;
    EXPECT_TRUE(c.AnoAllZero) << c.Sequence;
  }
  EXPECT_EQ(counted::BrokenGuards(), 0) << "nothing written past a buffer";
  EXPECT_EQ(counted::LiveAnoBlocks(), 0);
}

struct ThrowCase {
  const char* name;
  bool linear;
  // A pointer to member lets one loop body set a different field of the script for each case.
  int32_t KitKernelScriptData::*throwsAt;
  // Call number, from 0. At six FuncCompo calls a step, 1 falls in the first pass (0 to 2) and 5
  // ends the second (3 to 5).
  int at;
};

TEST_F(KernelFaults, AnExceptionInsideACallReleasesTheLockAndFreesAno) {
  const ThrowCase cases[] = {
      {"Newton", false, &KitKernelScriptData::NewtonThrowsAt, 0},
      {"Newton, later", false, &KitKernelScriptData::NewtonThrowsAt, 2},
      {"CalCirLin", true, &KitKernelScriptData::CalCirLinThrowsAt, 1},
      {"FuncCompo op 5", false, &KitKernelScriptData::FuncThrowsAt, 1},
      {"FuncCompo op 6", false, &KitKernelScriptData::FuncThrowsAt, 5},
  };
  for (const ThrowCase& c : cases) {
    record->Dft = 1.0;  // a call that does not throw ends the run by time, not in a hang
    params[param::kSolver] = c.linear ? 2.0 : 0.0;
    // Drops the throwing call set by the case before, which could otherwise fire first.
    Rescript();
    script.Data().*c.throwsAt = c.at;
    PrepareCounted();
    // Called directly because RunPrepared turns some exceptions into results.
    EXPECT_THROW(RunTimeLoop(run, port), std::runtime_error) << c.name;
    const std::vector<int8_t> locks = LocksInsideCalls();
    // Without a recorded call the loop below would pass having checked nothing.
    EXPECT_FALSE(locks.empty()) << c.name;
    for (int8_t l : locks) EXPECT_EQ(l, 1) << c.name << ": the lock is held inside every call";
    EXPECT_EQ(ProbeLock(port.probe), LockState::kFree) << c.name;
    EXPECT_EQ(counted::LiveAnoBlocks(), 0) << c.name;
    EXPECT_EQ(record->ActivJournal, run.PtInter) << c.name << ": the journal switch is put back";
  }
}

TEST_F(KernelFaults, AnoIsFreedOnEveryWayOutOfAPass) {
  struct Case {
    const char* name;
    // Runs before PrepareCounted, so it may still change the script.
    std::function<void()> arrange;
    Ended ended;
  };
  // The stop thresholds follow from six FuncCompo calls a step: at 2 the first pass is under way
  // and a safe point sees the stop, at 6 both passes are done and the test before the display sees
  // it. The lock case clears the handle at a safe point after the first FuncCompo call, so a later
  // wait fails.
  const Case cases[] = {
      {"end by time", [&] { record->Dft = 0.05; }, Ended::kWithMessage},
      {"component failed", [&] { script.FuncStep(4, true, 1); }, Ended::kWithMessage},
      {"unknown status", [&] { script.Data().FuncDefault.Ok = 9; }, Ended::kWithMessage},
      {"stopped at a safe point", [&] { port.stopWhen = [&] { return FuncCalls() >= 2; }; },
       Ended::kStoppedAtSafePoint},
      {"stopped before the display", [&] { port.stopWhen = [&] { return FuncCalls() >= 6; }; },
       Ended::kQuietly},
      {"lock failed",
       [&] { port.onSafePoint = [&] { if (FuncCalls()) run.hMutex = nullptr; }; },
       Ended::kWithMessage},
  };
  for (const Case& c : cases) {
    // Puts the end by time out of reach, so that each case ends for its own reason; the first case
    // sets it back to 0.05.
    record->Dft = 1e37;
    // SafePoint leaves stop set once stopWhen has answered true, so clearing stopWhen alone would
    // still stop the next case.
    port.stop = false;
    port.stopWhen = nullptr;
    port.onSafePoint = nullptr;
    Rescript();
    c.arrange();
    PrepareCounted();
    EXPECT_EQ(RunPrepared(), c.ended) << c.name;
    // Shows that a buffer existed at all, without which the zero below would prove nothing.
    EXPECT_GT(counted::AnoBlocksAllocated(), 0) << c.name;
    EXPECT_EQ(counted::LiveAnoBlocks(), 0) << c.name;
    EXPECT_EQ(ProbeLock(port.probe), LockState::kFree) << c.name;
  }
}

}  // namespace

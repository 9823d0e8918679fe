// The time loop run in-process on the test's thread: the host's arrays, a
// record, a run state as set-up leaves it, the kit's math kernel loaded into
// the process, and a port that records what the loop reports.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "host/bench.h"
#include "host/kernel_module.h"
#include "host/param_block.h"
#include "engine/engine_phases.h"
#include "run/run_control.h"
#include "module/module_state.h"
#include "tests/support/lock_probe.h"
#include "tests/engine/loop/set_up_state.h"
#include "tests/support/recording_port.h"

// How RunTimeLoop left: its result, or what was thrown out of it.
enum class Ended { kGoOn, kWithMessage, kQuietly, kStoppedAtSafePoint, kRangeError };

inline std::ostream& operator<<(std::ostream& os, Ended e) {
  static const char* const names[] = {"kGoOn", "kWithMessage", "kQuietly", "kStoppedAtSafePoint",
                                      "kRangeError"};
  return os << names[static_cast<int>(e)];
}

class LoopPort : public RecordingPort {
 public:
  explicit LoopPort(RunState& run) : RecordingPort(run), run_(run) {}

  void SafePoint() override {
    if (onSafePoint) onSafePoint();
    if (stopWhen && stopWhen()) stop = true;
    RecordingPort::SafePoint();
  }
  bool StopRequested() const override { return stop || (stopWhen && stopWhen()); }
  void EcritMessages() override {
    journalSwitch.push_back(run_.Var().ActivJournal);
    if (probe) locksAtMessages.push_back(ProbeLock(probe));
    if (onMessages) onMessages();
    RecordingPort::EcritMessages();
  }
  void SendDisplay() override {
    if (probe) locksAtDisplays.push_back(ProbeLock(probe));
    RecordingPort::SendDisplay();
    if (onDisplay) onDisplay(static_cast<int>(displays.size()));
    const int shown = static_cast<int>(displays.size());
    if (stopAfterDisplays >= 0 && shown >= stopAfterDisplays) stop = true;
  }
  void ReportMissingKernelEntry(KernelEntry entry) override {
    if (probe) locksAtMissing.push_back(ProbeLock(probe));
    RecordingPort::ReportMissingKernelEntry(entry);
  }

  // A stop request that arrives while the loop runs, seen by whichever test
  // point or safe point looks first.
  std::function<bool()> stopWhen;
  int stopAfterDisplays = -1;
  std::function<void()> onSafePoint;
  std::function<void(int)> onDisplay;  // after display n (from 1)
  std::function<void()> onMessages;
  HANDLE probe = nullptr;  // the lock whose state is probed at each report
  std::vector<bool> journalSwitch;  // ActivJournal at each EcritMessages
  std::vector<LockState> locksAtMessages, locksAtDisplays, locksAtMissing;

 private:
  RunState& run_;
};

class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kernel->Ok()) << kernel->Error();
    ASSERT_TRUE(kernel->Script(script));
    module::SetKernelLib(kernel->Handle());
    module::SetLangNum(9);
    record->PA = schematic.Var();
    record->PD = table.Var();
    record->Parms = params.Var();
    record->Dft = 1e37;
  }
  void TearDown() override { module::SetKernelLib(nullptr); }

  // Uses `file` as the kernel from now on (a variant without one entry).
  void UseKernel(const std::wstring& file) {
    kernel = &LoadedKernel(file);
    ASSERT_TRUE(kernel->Ok()) << kernel->Error();
    module::SetKernelLib(kernel->Handle());
  }

  // The kernel's lock as MathLock hands it out.
  HANDLE KernelMutex() const {
    auto mathLock = reinterpret_cast<uint64_t (*)()>(
        reinterpret_cast<void*>(GetProcAddress(LoadedKernel().Handle(), "MathLock")));
    return mathLock ? reinterpret_cast<HANDLE>(mathLock()) : nullptr;
  }

  // Scripts the kernel and sizes the run as set-up would, with the
  // kernel's own lock in hMutex.
  void Prepare(const KernelScript& s, const LoopShape& shape = {}) {
    HANDLE lock = KernelMutex();  // before the script, which clears the log
    ASSERT_TRUE(kernel->Script(s));
    SizeAsSetUp(run, shape, lock);
  }
  Ended Run(const KernelScript& s, const LoopShape& shape = {}) {
    Prepare(s, shape);
    if (HasFatalFailure()) return Ended::kGoOn;
    return RunPrepared();
  }
  // Runs the loop on the state as it stands.
  Ended RunPrepared() {
    try {
      switch (RunTimeLoop(run, port)) {
        case PhaseEnd::kGoOn: return Ended::kGoOn;
        case PhaseEnd::kWithMessage: return Ended::kWithMessage;
        case PhaseEnd::kQuietly: return Ended::kQuietly;
      }
    } catch (const RunStopped&) {
      return Ended::kStoppedAtSafePoint;
    } catch (const RangeError& e) {
      rangeError = e.what();
      return Ended::kRangeError;
    }
    return Ended::kGoOn;
  }

  std::vector<KitKernelCall> Calls(KitKernelEntry e) const { return kernel->Calls(e); }
  int Count(KitKernelEntry e) const { return kernel->Count(e); }

  KernelModule* kernel = &LoadedKernel();
  KernelScript script;
  DynArray<AComposant> schematic{4};
  DynArray<TabLibDll> table{1};
  ParamBlock params;
  SharedVarDll record = std::make_shared<TVarDll>();
  RunState run{record};
  LoopPort port{run};
  std::string rangeError;
};

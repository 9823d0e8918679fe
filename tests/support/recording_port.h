// A stand-in for the measuring thread behind a phase run in-process: it
// records what the phase reports and answers the test points as told.
#pragma once

#include <string>
#include <vector>

#include "run/run_control.h"
#include "engine/run_port.h"
#include "engine/run_state.h"

class RecordingPort : public RunPort {
 public:
  explicit RecordingPort(RunState& run) : run_(run) {}

  void SafePoint() override {
    ++safePoints;
    if (stopAtSafePoint >= 0 && safePoints > stopAtSafePoint) stop = true;
    if (stop) throw RunStopped{};
  }
  bool StopRequested() const override { return stop; }
  bool* StopFlag() override { return &stop; }
  void EcritMessages() override {
    messages.push_back(run_.s2);
    run_.s2.clear();
  }
  void SendDisplay() override {
    SafePoint();
    const TVarDll& v = run_.Var();
    displays.push_back({v.Dxt2, run_.VTp2[v.IPosDroit]});
  }
  void ShowStatus(const std::wstring& text) override { statuses.push_back(text); }
  void ReportMissingKernelEntry(KernelEntry entry) override { missing.push_back(entry); }

  struct Display {
    double dxt2;
    double celsius;
  };

  bool stop = false;
  int stopAtSafePoint = -1;  // stop once this many safe points have passed
  int safePoints = 0;
  std::vector<std::wstring> messages;  // s2 at each EcritMessages, whole
  std::vector<Display> displays;
  std::vector<std::wstring> statuses;
  std::vector<KernelEntry> missing;

 private:
  RunState& run_;
};

// One run of a thermometer: the measuring thread. It reaches its window only
// through the window handle and synchronous messages, and the host only
// through HostWnd; it frees itself when Execute returns.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "run/measure_thread.h"
#include "engine/run_port.h"
#include "engine/run_state.h"
#include "module/host_records.h"

class TCalMesure : public MeasureThread, public RunState, public RunPort {
 public:
  // A stand-in for the engine phases, for tests of the thread's reporting.
  using Body = std::function<void(TCalMesure&)>;

  // [UI thread] Starts a run on `record` that reports to `window`. The run
  // first waits for `previous` (a stopped run still finishing its step) to
  // end, so that two runs never share the record. Returns the run's control;
  // the object itself may be gone by then.
  static std::shared_ptr<RunControl> Create(SharedVarDll record, HWND window,
                                            std::shared_ptr<RunControl> previous = {},
                                            Body body = {});

  // Reporting and test points, [measuring thread].
  void EcritJournal();
  void EcritMessages() override;
  void FinMesure();
  void SendDisplay() override;
  void ShowStatus(const std::wstring& text) override;
  void ReportMissingKernelEntry(KernelEntry entry) override;
  void SafePoint() override { Control()->SafePoint(); }
  bool StopRequested() const override { return Terminated(); }
  bool* StopFlag() override { return Control()->StopFlag(); }

  HWND Hwdle = nullptr;

 protected:
  void Execute() override;

 private:
  TCalMesure(SharedVarDll record, HWND window, std::shared_ptr<RunControl> previous, Body body);
  uintptr_t RunId() const { return reinterpret_cast<uintptr_t>(Control().get()); }
  std::wstring WindowCaption() const;

  std::shared_ptr<RunControl> previous_;
  Body body_;
};

// One run of a thermometer: the measuring thread. It reaches its window only
// through the window handle and synchronous messages, and the host only
// through HostWnd; it frees itself when Execute returns.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "instrument/engine_records.h"
#include "instrument/measure_thread.h"
#include "plugin/dyn_array.h"
#include "plugin/host_records.h"

// The math kernel's entries, each with its fixed journal line when missing.
enum class KernelEntry { CycMat, MathLock, Newton, FuncCompo, CalCirLin };

class TCalMesure : public MeasureThread {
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

  // Reporting, [measuring thread].
  void EcritJournal();
  void EcritMessages();
  void FinMesure();
  // Sends the temperature VTp2[IPosDroit] to the window.
  void SendDisplay();
  // Sets status panel 0 of the window.
  void ShowStatus(const std::wstring& text);
  // The fixed line for an entry the math kernel lacks, journal switch or not.
  void ReportMissingKernelEntry(KernelEntry entry);
  // Where Pause takes effect and a stop is seen: before every call into a
  // component module or the kernel and before every display message, never
  // while the kernel's lock is held.
  void SafePoint() { Control()->SafePoint(); }

  // Run state, shared with the engine phases. [measuring thread]
  SharedVarDll PDDllT;
  HWND Hwdle = nullptr;
  TBlockPar BlkPar{};
  std::wstring s1;
  std::wstring s2;
  int32_t MaxPt = 0;
  int32_t i2 = 0;
  int32_t i5 = 0;
  bool PtInter = false;
  bool Err = false;
  HANDLE hMutex = nullptr;
  int16_t Ok = 0;
  double iq = 0;
  uint16_t TypOp = 0;
  DynMatrix TA;
  DynMatrix TC;
  DynArray<double> Ai, TX, TV, TVj, AV, AVj, TP, TP2, TVp, VTp, VTp2;
  DynArray<int32_t> AiRi;
  DynArray<RComposant> PR;
  DynArray<TGest> Gest;
  DynArray<TCalCompo> TAdr;

 protected:
  void Execute() override;

 private:
  TCalMesure(SharedVarDll record, HWND window, std::shared_ptr<RunControl> previous, Body body);
  uintptr_t RunId() const { return reinterpret_cast<uintptr_t>(Control().get()); }
  std::wstring WindowCaption() const;

  std::shared_ptr<RunControl> previous_;
  Body body_;
};

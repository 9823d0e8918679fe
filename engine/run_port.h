// What the phases need of the thread that runs them: its test points and its
// reports. The measuring thread implements it; tests put a recorder in its
// place and run a phase in-process.
#pragma once

#include <string>

// The math kernel's entries, each with its fixed journal line when missing.
enum class KernelEntry { CycMat, MathLock, Newton, FuncCompo, CalCirLin };

class RunPort {
 public:
  virtual ~RunPort() = default;
  // Where Pause takes effect and a stop is seen (throws RunStopped): before
  // every call into a component module or the kernel and before every
  // display message, never while the kernel's lock is held.
  virtual void SafePoint() = 0;
  virtual bool StopRequested() const = 0;
  // The run's own stop flag, as the kernel reads it through the block.
  virtual bool* StopFlag() = 0;
  // Journals the pieces of the component message in the run's s2.
  virtual void EcritMessages() = 0;
  // Sends the temperature VTp2[IPosDroit] to the window (WM_AFFMESTD).
  virtual void SendDisplay() = 0;
  // Sets status panel 0 of the window.
  virtual void ShowStatus(const std::wstring& text) = 0;
  // The fixed line for an entry the kernel lacks, journal switch or not.
  virtual void ReportMissingKernelEntry(KernelEntry entry) = 0;
};

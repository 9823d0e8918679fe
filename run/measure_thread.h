// A thread class of our own in place of the platform's: created suspended,
// frees itself when Execute returns, has a priority, a stop request and
// cooperative pause (through RunControl).
#pragma once

#include <windows.h>

#include <memory>

#include "base/unique_handle.h"
#include "run/run_control.h"

class MeasureThread {
 public:
  MeasureThread(const MeasureThread&) = delete;
  MeasureThread& operator=(const MeasureThread&) = delete;
  virtual ~MeasureThread();

  // [any thread] The control shared with whoever started the thread.
  const std::shared_ptr<RunControl>& Control() const { return control_; }

 protected:
  // Creates the thread suspended. Throws std::system_error when it cannot.
  MeasureThread();
  void SetFreeOnTerminate(bool v) { freeOnTerminate_ = v; }
  void SetPriority(int priority);
  // Leaves the suspended state; Execute may begin before Start returns.
  void Start();

  // [measuring thread]
  virtual void Execute() = 0;
  bool Terminated() const { return control_->StopRequested(); }

 private:
  static DWORD WINAPI Entry(void* self);

  std::shared_ptr<RunControl> control_;
  UniqueKernelHandle thread_;
  bool freeOnTerminate_ = false;
};

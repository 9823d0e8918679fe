// What a window knows of its run: something it can stop, pause and resume,
// and whether it has ended. Shared by the window and the measuring thread, so
// it outlives whichever of them finishes first.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>

#include "base/unique_handle.h"

// Thrown at a safe point when the run was stopped while it waited there.
struct RunStopped {};

class RunControl {
 public:
  RunControl();
  RunControl(const RunControl&) = delete;
  RunControl& operator=(const RunControl&) = delete;

  // [UI thread] Asks the run to stop; a paused run wakes up to see it.
  void RequestStop();
  // [UI thread] The run halts at its next safe point, never inside a call.
  void RequestPause();
  // [UI thread] A halted run goes on exactly where it stopped.
  void Resume();

  // [any thread]
  bool StopRequested() const { return stop_.load(); }
  bool PauseRequested() const { return pause_.load(); }
  bool Ended() const { return ended_.load(); }
  // Waits at most `ms` for the run's end; true when it has ended.
  bool WaitEnded(DWORD ms) const;

  // [measuring thread] Halts while a pause is requested. Throws RunStopped
  // when the run is stopped (also while it was halted).
  void SafePoint();
  // [measuring thread] The run's own stop flag, as the math kernel reads it.
  bool* StopFlag();
  // [measuring thread] Last act of the thread.
  void MarkEnded();

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> pause_{false};
  std::atomic<bool> ended_{false};
  UniqueKernelHandle resumed_;  // manual reset: set while not paused
  UniqueKernelHandle endedEvent_;
};
static_assert(sizeof(std::atomic<bool>) == 1 && std::atomic<bool>::is_always_lock_free,
              "the stop flag is read by the kernel as a plain byte");

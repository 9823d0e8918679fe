/*
 * Carries stop, pause and end between two threads as atomic flags paired with manual-reset events.
 * The flag holds the truth and the event only wakes a waiter, so each setter stores its flag
 * before it touches the event.
 */
#include "run/run_control.h"

#include <new>

RunControl::RunControl()
    : resumed_(CreateEventW(nullptr, TRUE, TRUE, nullptr)),
      endedEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  if (!resumed_ || !endedEvent_) throw std::bad_alloc();
}

void RunControl::RequestStop() {
  stop_.store(true);
  // Wakes a halted run although pause_ stays set: the loop in SafePoint ends on stop_ alone.
  SetEvent(resumed_.get());
}

void RunControl::RequestPause() {
  pause_.store(true);
  ResetEvent(resumed_.get());
}

void RunControl::Resume() {
  pause_.store(false);
  SetEvent(resumed_.get());
}

bool RunControl::WaitEnded(DWORD ms) const {
  return WaitForSingleObject(endedEvent_.get(), ms) == WAIT_OBJECT_0;
}

void RunControl::SafePoint() {
  // Only the user ends a pause (Pause released or Power off): no time-out.
  while (pause_.load() && !stop_.load()) WaitForSingleObject(resumed_.get(), INFINITE);
  if (stop_.load()) throw RunStopped{};
}

bool* RunControl::StopFlag() { return reinterpret_cast<bool*>(&stop_); }

void RunControl::MarkEnded() {
  ended_.store(true);
  SetEvent(endedEvent_.get());
}

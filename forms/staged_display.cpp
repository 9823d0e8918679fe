#include "forms/staged_display.h"

#include <algorithm>

#include "forms/control.h"

namespace forms {

void StagedDisplay::Detach() {
  if (timerOn_ && window_) KillTimer(window_, kTimerId);
  timerOn_ = false;
  window_ = nullptr;
  pending_.clear();
}

void StagedDisplay::Staged(Control& control) {
  if (std::find(pending_.begin(), pending_.end(), &control) == pending_.end()) pending_.push_back(&control);
  if (Clock::now() - last_ >= kInterval) {
    // A timer alone could starve: WM_TIMER comes only when nothing else waits.
    CatchUp();
    return;
  }
  if (!timerOn_ && window_) {
    timerOn_ = SetTimer(window_, kTimerId, static_cast<UINT>(kInterval.count()), nullptr) != 0;
  }
}

void StagedDisplay::Forget(Control& control) {
  pending_.erase(std::remove(pending_.begin(), pending_.end(), &control), pending_.end());
}

void StagedDisplay::CatchUp() {
  last_ = Clock::now();
  // Applying can send messages that stage again; those wait for the next round.
  std::vector<Control*> due;
  due.swap(pending_);
  for (Control* c : due) c->ApplyStaged();
}

bool StagedDisplay::OnTimer(UINT_PTR id) {
  if (id != kTimerId) return false;
  if (pending_.empty()) {
    if (window_) KillTimer(window_, kTimerId);
    timerOn_ = false;
  } else {
    CatchUp();
  }
  return true;
}

}  // namespace forms

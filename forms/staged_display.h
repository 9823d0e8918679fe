// Controls whose new content readers already get (WM_GETTEXT, PBM_GETPOS...)
// while their windows take it only at the form's next catch-up. Setting an
// EDIT's text or a progress bar's position costs about as much as a redraw
// under Wine, whether or not anything is drawn; a display fed many times a
// second pays that cost at most once per interval instead.
#pragma once

#include <windows.h>

#include <chrono>
#include <vector>

namespace forms {

class Control;

// [UI thread] for every member. Owned by a form; its timer runs on the form's
// window.
class StagedDisplay {
 public:
  using Clock = std::chrono::steady_clock;
  // Longest a staged content waits while contents keep changing, and the
  // period of the timer that draws the last of them once they stop.
  static constexpr std::chrono::milliseconds kInterval{40};
  static constexpr UINT_PTR kTimerId = 0x50535444;

  StagedDisplay() = default;
  StagedDisplay(const StagedDisplay&) = delete;
  StagedDisplay& operator=(const StagedDisplay&) = delete;

  void Attach(HWND window) { window_ = window; }
  // The window is gone: nothing is left to draw.
  void Detach();

  // `control` holds new staged content. When the last catch-up is an
  // interval old it happens now; otherwise the timer brings it.
  void Staged(Control& control);
  void Forget(Control& control);
  // Every staged control's window takes its content now.
  void CatchUp();
  // True when `id` was our timer; the timer stops once nothing is staged.
  bool OnTimer(UINT_PTR id);

  bool Pending() const { return !pending_.empty(); }

 private:
  HWND window_ = nullptr;
  bool timerOn_ = false;
  std::vector<Control*> pending_;
  Clock::time_point last_{};
};

}  // namespace forms

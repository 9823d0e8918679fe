// Counts what the windows of this thread are sent while a census lives: how
// often a window's text or icon was set, or a window moved or resized after
// it was made. Opening a form should make each window once, as it shows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class MessageCensus {
 public:
  MessageCensus() {
    current_ = this;
    hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &MessageCensus::Hook, nullptr, GetCurrentThreadId());
  }
  ~MessageCensus() {
    if (hook_) UnhookWindowsHookEx(hook_);
    current_ = nullptr;
  }
  MessageCensus(const MessageCensus&) = delete;
  MessageCensus& operator=(const MessageCensus&) = delete;

  bool Listening() const { return hook_ != nullptr; }

  std::vector<HWND> made;             // every window created

  // Windows created that belong to `root`'s tree (the system makes others,
  // such as an input method's window).
  int MadeIn(HWND root) const {
    int n = 0;
    for (HWND h : made) n += h == root || IsChild(root, h);
    return n;
  }
  std::vector<std::wstring> retexts;  // class of each window whose text was set
  int icons = 0;                      // WM_SETICON
  std::vector<std::wstring> moves;    // class of each window moved or resized

 private:
  static std::wstring ClassOf(HWND h) {
    wchar_t buf[64] = {};
    GetClassNameW(h, buf, 64);
    return buf;
  }
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    MessageCensus* self = current_;
    if (code == HC_ACTION && self) {
      const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
      switch (m->message) {
        case WM_NCCREATE:
          self->made.push_back(m->hwnd);
          break;
        case WM_SETTEXT:
          self->retexts.push_back(ClassOf(m->hwnd));
          break;
        case WM_SETICON:
          ++self->icons;
          break;
        case WM_WINDOWPOSCHANGING: {
          const auto* pos = reinterpret_cast<const WINDOWPOS*>(m->lParam);
          if (pos && (pos->flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE))
            self->moves.push_back(ClassOf(m->hwnd));
          break;
        }
        default:
          break;
      }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  static inline MessageCensus* current_ = nullptr;
  HHOOK hook_ = nullptr;
};

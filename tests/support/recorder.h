// A minimal host window for in-process tests: records what it is sent and
// serves journal buffers with a guard zone behind them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "module/host_messages.h"

// A message-only window files what it receives from WM_USER up into vectors that a test reads
// afterwards. A request for a buffer is answered with the object's own storage, and GuardIntact
// later tells whether a writer changed the units behind it. The procedure runs on the constructing
// thread, which must serve messages for sends from other threads to return.
class Recorder {
 public:
  struct Message {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
  };
  static constexpr size_t kGuard = 64;

  Recorder() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Recorder::Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"UnitRecorder";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(0, L"UnitRecorder", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            wc.hInstance, nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    buffer_.assign(kJournalBufferUnits + kGuard, L'#');
  }
  ~Recorder() { DestroyWindow(hwnd_); }

  HWND hwnd() const { return hwnd_; }
  bool giveBuffer = true;
  std::vector<Message> messages;
  std::vector<std::pair<std::wstring, LPARAM>> lines;
  std::vector<wchar_t> buffer_;

  bool GuardIntact() const {
    for (size_t k = kJournalBufferUnits; k < buffer_.size(); ++k)
      if (buffer_[k] != L'#') return false;
    return true;
  }

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<Recorder*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    // Messages sent during CreateWindowExW come before the object's pointer is stored, so self is
    // still null for them.
    if (!self || m < WM_USER) return DefWindowProcW(h, m, w, l);
    self->messages.push_back({m, w, l});
    if (m == WM_HOST_GETBUFFER)
      return self->giveBuffer ? reinterpret_cast<LRESULT>(self->buffer_.data()) : 0;
    // The text is copied during the send, so the sender may reuse its buffer afterwards; it must
    // be null-terminated.
    if (m == WM_HOST_JOURNAL) self->lines.emplace_back(reinterpret_cast<const wchar_t*>(w), l);
    return 0;
  }
  HWND hwnd_;
};

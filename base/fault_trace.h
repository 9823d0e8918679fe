// The one channel for faults the module swallows to keep its caller alive:
// where each was caught and what it was, through OutputDebugStringW, which a
// debugger and the host's log see and nobody else. Never throws and never
// allocates, so reporting a fault cannot raise another. [any thread]
#pragma once

#include <windows.h>

#include <cstddef>
#include <exception>

namespace fault_trace {

// A line of fixed size; what does not fit is cut.
class Line {
 public:
  void Put(const wchar_t* s) noexcept {
    while (s && *s && used_ + 1 < kUnits) text_[used_++] = *s++;
    text_[used_] = L'\0';
  }
  // what() texts are narrow; bytes outside ASCII are shown as '?'.
  void Put(const char* s) noexcept {
    while (s && *s && used_ + 1 < kUnits) {
      const auto c = static_cast<unsigned char>(*s++);
      text_[used_++] = c < 0x80 ? static_cast<wchar_t>(c) : L'?';
    }
    text_[used_] = L'\0';
  }
  const wchar_t* Text() const noexcept { return text_; }

 private:
  static constexpr size_t kUnits = 512;
  wchar_t text_[kUnits] = {};
  size_t used_ = 0;
};

}  // namespace fault_trace

// The host's log holds every plug-in's lines: each of ours names the module.
inline void TraceFault(const wchar_t* where, const char* what) noexcept {
  fault_trace::Line line;
  line.Put(L"pradelin.dll: fault caught in ");
  line.Put(where);
  line.Put(L": ");
  line.Put(what);
  line.Put(L"\n");
  OutputDebugStringW(line.Text());
}

// Only inside a catch block: names the fault being handled.
inline void TraceCaughtFault(const wchar_t* where) noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    TraceFault(where, e.what());
  } catch (...) {
    TraceFault(where, "an exception of unknown type");
  }
}

// Runs `f`; whatever it throws ends here, traced. False when it threw.
template <class F>
bool Contained(const wchar_t* where, F&& f) noexcept {
  try {
    f();
    return true;
  } catch (...) {
    TraceCaughtFault(where);
    return false;
  }
}

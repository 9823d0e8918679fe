// What the process writes with OutputDebugString, read without a debugger:
// the call raises DBG_PRINTEXCEPTION_C (Wine 8, Windows) or first
// DBG_PRINTEXCEPTION_WIDE_C (Windows 10), which a vectored handler sees first
// and continues. One reader at a time; lines from any thread.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

class DebugOutput {
 public:
  DebugOutput() {
    std::lock_guard g(Lock());
    Lines().clear();
    handler_ = AddVectoredExceptionHandler(1, &DebugOutput::Seen);
  }
  ~DebugOutput() {
    if (handler_) RemoveVectoredExceptionHandler(handler_);
  }
  DebugOutput(const DebugOutput&) = delete;
  DebugOutput& operator=(const DebugOutput&) = delete;

  bool Installed() const { return handler_ != nullptr; }
  std::vector<std::wstring> Read() const {
    std::lock_guard g(Lock());
    return Lines();
  }
  // The lines that start with `prefix`, one per line. (GoogleTest writes
  // its failures here too, quoting the test's source.)
  std::wstring StartingWith(const std::wstring& prefix) const {
    std::wstring found;
    for (const auto& l : Read())
      if (!l.empty() && l.rfind(prefix, 0) == 0) found += l.back() == L'\n' ? l : l + L'\n';
    return found;
  }

 private:
  static constexpr DWORD kWide = 0x4001000A;  // DBG_PRINTEXCEPTION_WIDE_C

  static std::mutex& Lock() {
    static std::mutex m;
    return m;
  }
  static std::vector<std::wstring>& Lines() {
    static std::vector<std::wstring> l;
    return l;
  }
  // Information[0] is the length with its terminator, [1] the text.
  static LONG CALLBACK Seen(EXCEPTION_POINTERS* e) {
    const EXCEPTION_RECORD& r = *e->ExceptionRecord;
    if ((r.ExceptionCode != DBG_PRINTEXCEPTION_C && r.ExceptionCode != kWide) ||
        r.NumberParameters < 2 || r.ExceptionInformation[1] == 0)
      return EXCEPTION_CONTINUE_SEARCH;
    try {
      Keep(r);
    } catch (...) {
      // A line lost rather than an exception through the platform's dispatch.
    }
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  static void Keep(const EXCEPTION_RECORD& r) {
    std::wstring line;
    if (r.ExceptionCode == kWide) {
      line = reinterpret_cast<const wchar_t*>(r.ExceptionInformation[1]);
    } else {
      const char* s = reinterpret_cast<const char*>(r.ExceptionInformation[1]);
      const int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
      if (n > 1) {
        line.resize(static_cast<size_t>(n));
        MultiByteToWideChar(CP_ACP, 0, s, -1, line.data(), n);
        line.resize(static_cast<size_t>(n - 1));
      }
    }
    std::lock_guard g(Lock());
    Lines().push_back(std::move(line));
  }

  void* handler_ = nullptr;
};

// The host simulator's main window as the module sees it: a real top-level
// (hidden) window on the test's thread that logs every message it receives
// and serves the journal-buffer protocol.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/journal_buffers.h"
#include "host/pump.h"

struct HostMessage {
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD thread = 0;       // the thread that handled it: always the window's
  bool fromOther = false; // sent from another thread (a measuring thread)
  double ms = 0;          // since the kit started
};

class HostWindow {
 public:
  // [UI thread] Creates the window (message-only without a display); throws
  // std::runtime_error when no window can be made.
  HostWindow();
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  HWND hwnd() const { return hwnd_; }

  // [any thread] Snapshots of the log.
  std::vector<HostMessage> Messages() const;
  // Only the messages of the host protocol (WM_USER and above).
  std::vector<HostMessage> HostMessages() const;
  int Count(UINT msg) const;
  int Count(UINT msg, WPARAM wParam) const;
  std::vector<JournalLine> Journal() const { return buffers_.Lines(); }
  std::vector<std::string> Faults() const { return buffers_.Faults(); }
  JournalBuffers& Buffers() { return buffers_; }
  const JournalBuffers& Buffers() const { return buffers_; }
  void RefuseBuffers(bool refuse) { buffers_.Refuse(refuse); }
  void Clear();
  // Host-protocol messages received since the window was made; Clear
  // leaves it: it measures a run's progress.
  int64_t Received() const;
  // For a long run: the log keeps only the last `messages` messages and the
  // journal its last `lines` lines; Count still counts every message since
  // the last Clear, but a wParam of 0x10000 or more only in the kept tail.
  // Without it both keep everything.
  void KeepLast(size_t messages, size_t lines);
  // Time spent handling the host-protocol messages, in milliseconds.
  double HandlingMs() const;

  // Recent host messages and journal lines, one per line, for reports.
  std::string Tail(size_t n = 24) const;

  // [UI thread] Bounded waits that pump; the report carries Tail(). Times
  // are nominal (scaled, see host/pump.h).
  Wait Until(const std::function<bool()>& done, int timeout_ms, const std::string& expected) const;
  // Until `done` while host messages keep coming; fails after `stall_ms`
  // without one, or past `limit` messages received (see Received; below 1
  // it counts as 1).
  Wait UntilProgressing(const std::function<bool()>& done, int stall_ms,
                        const std::string& expected, int64_t limit) const;
  Wait WaitForMessage(UINT msg, WPARAM wParam, int timeout_ms, int count = 1) const;
  Wait WaitForJournal(const std::wstring& prefix, LPARAM kind, int timeout_ms) const;

  // [UI thread] Called after each host message and each journal line is logged.
  std::function<void(const HostMessage&)> onMessage;
  std::function<void(const JournalLine&)> onJournal;

 private:
  static LRESULT CALLBACK Proc(HWND h, UINT msg, WPARAM w, LPARAM l);
  LRESULT Handle(UINT msg, WPARAM w, LPARAM l);

  HWND hwnd_ = nullptr;
  mutable std::mutex lock_;
  std::deque<HostMessage> log_;
  size_t keep_ = 0;  // 0: every message
  // Counted apart from the log, so that a kept tail still counts; a larger
  // wParam (a buffer's address) is counted in the log.
  static constexpr WPARAM kCountedParams = 0x10000;
  std::map<std::pair<UINT, WPARAM>, int64_t> counts_;
  std::map<UINT, int64_t> totals_;
  int64_t received_ = 0;
  double handlingMs_ = 0;
  JournalBuffers buffers_;
};

// "WM_HOST_RUNSTATE(1, 0)" and the like.
std::string DescribeMessage(const HostMessage& m);

/*
 * Makes a hidden window that serves the journal-buffer protocol and records the messages that
 * reach it, and lets a test count them, wait for them and print them. A message goes from Proc to
 * Handle, which logs it under lock_, lets buffers_ act on it and then runs the test's callbacks
 * with the lock released. The readers take lock_ themselves and return copies, so callbacks may
 * use them too. The waits poll these readers through the pump and add Tail to their report.
 */
#include "host/host_window.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <stdexcept>

#include "host/text.h"
#include "module/host_messages.h"

namespace {

constexpr wchar_t kClassName[] = L"PradelinKitHost";

void RegisterOnce(WNDPROC proc) {
  // The initializer runs once per process, so the first caller's proc is the one registered and
  // later windows share the class. A failure is remembered as well: every later call throws again.
  static const bool done = [proc] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClassName;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  if (!done) throw std::runtime_error("RegisterClassExW failed");
}

const char* HostMessageName(UINT msg) {
  switch (msg) {
    case WM_HOST_INSTANCE: return "WM_HOST_INSTANCE";
    case WM_HOST_RUNSTATE: return "WM_HOST_RUNSTATE";
    case WM_HOST_JOURNAL: return "WM_HOST_JOURNAL";
    case WM_HOST_GETBUFFER: return "WM_HOST_GETBUFFER";
    case WM_HOST_FREEBUFFER: return "WM_HOST_FREEBUFFER";
    case WM_HOST_HELP: return "WM_HOST_HELP";
    default: return nullptr;
  }
}

// A count past what an int holds stays at its largest.
int AsCount(int64_t n) { return static_cast<int>(std::min<int64_t>(n, INT_MAX)); }

}  // namespace

std::string DescribeMessage(const HostMessage& m) {
  char s[160];
  const char* name = HostMessageName(m.msg);
  // These two carry a buffer's address in wParam, so it is printed in hexadecimal; the other named
  // messages show it as a decimal number.
  const bool pointer = m.msg == WM_HOST_JOURNAL || m.msg == WM_HOST_FREEBUFFER;
  if (name) {
    std::snprintf(s, sizeof s, pointer ? "%9.1f ms %s(0x%llx, %lld)%s" : "%9.1f ms %s(%llu, %lld)%s",
                  m.ms, name,
                  static_cast<unsigned long long>(m.wParam), static_cast<long long>(m.lParam),
                  m.fromOther ? " from another thread" : "");
  } else {
    std::snprintf(s, sizeof s, "%9.1f ms message %u(%llu, %lld)", m.ms, m.msg,
                  static_cast<unsigned long long>(m.wParam), static_cast<long long>(m.lParam));
  }
  return s;
}

HostWindow::HostWindow() {
  RegisterOnce(&HostWindow::Proc);
  hwnd_ = CreateWindowExW(0, kClassName, L"Pradelin kit host", WS_OVERLAPPEDWINDOW, 0, 0, 200,
                          100, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  // Without a display no top-level window can be made; a message-only one
  // still serves the protocol, so that a test that shows nothing still runs.
  if (!hwnd_) {
    hwnd_ = CreateWindowExW(0, kClassName, L"Pradelin kit host", 0, 0, 0, 0, 0, HWND_MESSAGE,
                            nullptr, GetModuleHandleW(nullptr), this);
  }
  if (!hwnd_) {
    throw std::runtime_error("CreateWindowExW of the host window failed (no display?), error " +
                             std::to_string(GetLastError()));
  }
}

HostWindow::~HostWindow() {
  if (hwnd_) {
    // DestroyWindow sends further messages to Proc before it returns. With the user data cleared
    // they go to DefWindowProcW and no longer reach this object, whose callbacks may refer to
    // things already gone.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
  }
}

LRESULT CALLBACK HostWindow::Proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  try {
    // WM_NCCREATE arrives while CreateWindowExW is still running and brings the `this` passed as
    // its last argument. Messages sent even earlier, such as WM_GETMINMAXINFO, find no object and
    // get the default handling.
    if (msg == WM_NCCREATE) {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
      SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(h, GWLP_USERDATA));
    if (self) {
      // CreateWindowExW has not returned yet during creation, so hwnd_ is still null. Handle
      // passes hwnd_ to DefWindowProcW, and without a valid handle there WM_NCCREATE would fail
      // and no window would be made.
      if (!self->hwnd_) self->hwnd_ = h;
      return self->Handle(msg, w, l);
    }
  } catch (...) {
    // The module must not see a test failure as a fault of its own send.
  }
  return DefWindowProcW(h, msg, w, l);
}

LRESULT HostWindow::Handle(UINT msg, WPARAM w, LPARAM l) {
  HostMessage m;
  m.msg = msg;
  m.wParam = w;
  m.lParam = l;
  m.thread = GetCurrentThreadId();
  // ISMEX_SEND is set only for a message that another thread sent and may be waiting on; posted
  // messages and sends from the window's own thread leave it clear.
  m.fromOther = (InSendMessageEx(nullptr) & ISMEX_SEND) != 0;
  m.ms = KitClockMs();
  // WM_USER is 0x400 and WM_APP starts at 0x8000, so the range counted here is 0x400 to 0x7FFF.
  const bool host = msg >= WM_USER && msg < 0x8000;
  {
    std::lock_guard g(lock_);
    log_.push_back(m);
    if (keep_ > 0 && log_.size() > keep_) log_.pop_front();
    ++totals_[msg];
    // The limit keeps counts_ small in a long run; keyed by buffer address it would gain an entry
    // for each new address.
    if (w < kCountedParams) ++counts_[{msg, w}];
    if (host) ++received_;
  }
  LRESULT result = 0;
  bool handled = true;
  switch (msg) {
    case WM_HOST_GETBUFFER: result = buffers_.Get(w); break;
    case WM_HOST_JOURNAL:
      buffers_.Journal(w, l, m.fromOther);
      // The line just recorded, not a copy of the whole journal per line.
      if (onJournal && buffers_.LineCount() > 0) onJournal(buffers_.LastLine());
      break;
    case WM_HOST_FREEBUFFER: buffers_.Free(w); break;
    case WM_HOST_INSTANCE:
    case WM_HOST_RUNSTATE:
    case WM_HOST_HELP: break;
    default: handled = false;
  }
  // Runs after the buffer work, so the callback sees the buffers as this message left them. lock_
  // is not recursive and must stay released here, or a callback that calls Count or Clear would
  // lock up.
  if (msg >= WM_USER && onMessage) onMessage(m);
  if (host) {
    // Measured from the arrival stamp, so the time spent in both callbacks is included. If a
    // callback lets another host message in, that one's time is counted in both spans.
    const double spent = KitClockMs() - m.ms;
    std::lock_guard g(lock_);
    handlingMs_ += spent;
  }
  return handled ? result : DefWindowProcW(hwnd_, msg, w, l);
}

std::vector<HostMessage> HostWindow::Messages() const {
  std::lock_guard g(lock_);
  return {log_.begin(), log_.end()};
}

std::vector<HostMessage> HostWindow::HostMessages() const {
  std::lock_guard g(lock_);
  std::vector<HostMessage> r;
  std::copy_if(log_.begin(), log_.end(), std::back_inserter(r),
               [](const HostMessage& m) { return m.msg >= WM_USER && m.msg < 0x8000; });
  return r;
}

int HostWindow::Count(UINT msg) const {
  std::lock_guard g(lock_);
  const auto it = totals_.find(msg);
  return it == totals_.end() ? 0 : AsCount(it->second);
}

int HostWindow::Count(UINT msg, WPARAM wParam) const {
  std::lock_guard g(lock_);
  if (wParam >= kCountedParams)
    return static_cast<int>(std::count_if(log_.begin(), log_.end(), [&](const HostMessage& m) {
      return m.msg == msg && m.wParam == wParam;
    }));
  const auto it = counts_.find({msg, wParam});
  return it == counts_.end() ? 0 : AsCount(it->second);
}

void HostWindow::Clear() {
  {
    std::lock_guard g(lock_);
    // Swapping with an empty deque also gives the memory back, which clear() need not do.
    std::deque<HostMessage>().swap(log_);
    counts_.clear();
    totals_.clear();
  }
  // Called after lock_ is released: buffers_ has a lock of its own, and holding just one at a time
  // rules out a deadlock between the two.
  buffers_.Clear();
}

void HostWindow::KeepLast(size_t messages, size_t lines) {
  {
    std::lock_guard g(lock_);
    // At least 1, because a keep_ of 0 means no limit. The line count is passed on as it is, so
    // KeepLast(0, 0) keeps one message but every journal line.
    keep_ = std::max<size_t>(messages, 1);
    while (log_.size() > keep_) log_.pop_front();
  }
  buffers_.KeepLast(lines);
}

double HostWindow::HandlingMs() const {
  std::lock_guard g(lock_);
  return handlingMs_;
}

std::string HostWindow::Tail(size_t n) const {
  const auto msgs = HostMessages();
  const auto lines = Journal();
  std::string s;
  // Index of the first entry to print: with 30 messages and n = 24 it is 6, so entries 6 to 29 are
  // shown; with 24 or fewer, all are.
  const size_t m0 = msgs.size() > n ? msgs.size() - n : 0;
  s += "host messages (" + std::to_string(msgs.size()) + " in all):\n";
  for (size_t i = m0; i < msgs.size(); ++i) s += "  " + DescribeMessage(msgs[i]) + "\n";
  const size_t j0 = lines.size() > n ? lines.size() - n : 0;
  s += "journal lines (" + std::to_string(lines.size()) + " in all):\n";
  for (size_t i = j0; i < lines.size(); ++i) {
    s += "  [" + std::to_string(lines[i].kind) + "] " + Narrow(lines[i].text);
    if (!lines[i].fault.empty()) s += "  FAULT: " + lines[i].fault;
    s += "\n";
  }
  const auto faults = Faults();
  for (const auto& f : faults) s += "  protocol fault: " + f + "\n";
  return s;
}

Wait HostWindow::Until(const std::function<bool()>& done, int timeout_ms,
                       const std::string& expected) const {
  return PumpUntil(done, timeout_ms, expected, [this] { return Tail(); });
}

int64_t HostWindow::Received() const {
  std::lock_guard g(lock_);
  return received_;
}

Wait HostWindow::UntilProgressing(const std::function<bool()>& done, int stall_ms,
                                  const std::string& expected, int64_t limit) const {
  // Progress is taken from Received and not from the log's size: a log cut by KeepLast stops
  // growing, and Clear empties it, and either would look like a stall.
  return PumpWhileProgressing(
      done, [this] { return Received(); }, stall_ms, expected + " (progress: host messages)",
      [this] { return Tail(); }, limit);
}

Wait HostWindow::WaitForMessage(UINT msg, WPARAM wParam, int timeout_ms, int count) const {
  const char* name = HostMessageName(msg);
  // Count covers everything since the last Clear, so messages that came before the wait satisfy it
  // too. Call Clear first when only new ones matter.
  return Until([&] { return Count(msg, wParam) >= count; }, timeout_ms,
               std::to_string(count) + " x " + (name ? name : std::to_string(msg)) + "(" +
                   std::to_string(wParam) + ")");
}

Wait HostWindow::WaitForJournal(const std::wstring& prefix, LPARAM kind, int timeout_ms) const {
  return Until(
      [&] {
        const auto lines = Journal();
        return std::any_of(lines.begin(), lines.end(), [&](const JournalLine& j) {
          // A line shorter than the prefix does not match, and an empty prefix matches any line of
          // the kind.
          return j.kind == kind && j.text.compare(0, prefix.size(), prefix) == 0;
        });
      },
      timeout_ms, "a journal line of kind " + std::to_string(kind) + " beginning with \"" +
                      Narrow(prefix) + "\"");
}

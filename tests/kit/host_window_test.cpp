/*
 * Sends messages to a real host window and checks its log, its journal lines, its waits and its
 * counts. A journal line takes three sends in a fixed order: ask for a buffer, pass the filled
 * buffer, give it back. Sends from the window's own thread are handled at once, while those from
 * another thread need the window's thread to pump, which WaitForMessage does. The later tests
 * limit the log and check that the counts do not suffer from it.
 */
#include "host/host_window.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <thread>

#include "module/host_messages.h"

namespace {

// What the module does for one line, from any thread.
void SendLine(HWND host, const wchar_t* text, LPARAM kind) {
  // The reply is the address of a buffer of 10000 characters, usable here because sender and
  // window share a process. Zero means refusal, and then neither of the other two messages may
  // follow.
  auto* buf = reinterpret_cast<wchar_t*>(SendMessageW(host, WM_HOST_GETBUFFER, 10000, 0));
  if (!buf) return;
  std::wcscpy(buf, text);
  SendMessageW(host, WM_HOST_JOURNAL, reinterpret_cast<WPARAM>(buf), kind);
  SendMessageW(host, WM_HOST_FREEBUFFER, reinterpret_cast<WPARAM>(buf), 0);
}

TEST(HostWindow, LogsMessagesInOrderAndServesJournalLines) {
  HostWindow h;
  SendMessageW(h.hwnd(), WM_HOST_RUNSTATE, 1, 0);
  SendLine(h.hwnd(), L"0101;Pradelin.dll;x", 3);
  const auto m = h.HostMessages();
  // One run-state message plus the three that make up a line.
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].msg, WM_HOST_RUNSTATE);
  EXPECT_EQ(m[1].msg, WM_HOST_GETBUFFER);
  EXPECT_EQ(m[2].msg, WM_HOST_JOURNAL);
  EXPECT_EQ(m[3].msg, WM_HOST_FREEBUFFER);
  EXPECT_FALSE(m[0].fromOther);
  ASSERT_EQ(h.Journal().size(), 1u);
  EXPECT_EQ(h.Journal()[0].text, L"0101;Pradelin.dll;x");
  EXPECT_TRUE(h.Faults().empty());
}

TEST(HostWindow, ServesSendsFromAnotherThreadWhilePumping) {
  HostWindow h;
  HWND w = h.hwnd();
  std::thread t([w] {
    SendLine(w, L"0132;Pradelin.dll;point", 0);
    SendMessageW(w, WM_HOST_RUNSTATE, 0, 0);
  });
  // SendMessage blocks the other thread until this one handles the message, so joining before this
  // wait would deadlock. The run state is sent last, so once it arrives the line before it is
  // already recorded.
  Wait r = h.WaitForMessage(WM_HOST_RUNSTATE, 0, 3000);
  t.join();
  ASSERT_TRUE(r.ok) << r.report;
  EXPECT_TRUE(h.HostMessages().back().fromOther);
  ASSERT_TRUE(h.WaitForJournal(L"0132;", 0, 100).ok);
}

TEST(HostWindow, TimeoutReportNamesWhatWasExpectedAndSeen) {
  HostWindow h;
  SendMessageW(h.hwnd(), WM_HOST_INSTANCE, 27, 0);
  // Nothing sends this message, so the wait must run out after 50 ms. Its report has to name the
  // expected message with its value and also the one that did arrive.
  Wait r = h.WaitForMessage(WM_HOST_RUNSTATE, 1, 50);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.report.find("WM_HOST_RUNSTATE(1)"), std::string::npos) << r.report;
  EXPECT_NE(r.report.find("WM_HOST_INSTANCE(27, 0)"), std::string::npos) << r.report;
}

// The progress of a run: host-protocol messages only. A registered message
// (0xC000 and up, as other programs and Wine itself send) is not progress.
TEST(HostWindow, ReceivedCountsHostProtocolMessagesOnly) {
  HostWindow h;
  const int64_t before = h.Received();
  SendMessageW(h.hwnd(), WM_HOST_RUNSTATE, 1, 0);
  // This one counts as host protocol although it has no name here. Together with the run state it
  // makes the 2 expected below; the registered message and WM_NULL add nothing.
  SendMessageW(h.hwnd(), WM_USER + 0x100, 0, 0);
  const UINT registered = RegisterWindowMessageW(L"PradelinKitProbe");
  // Registration returns 0 on failure, and sending 0 would just be another WM_NULL.
  ASSERT_GE(registered, 0xC000u);
  SendMessageW(h.hwnd(), registered, 0, 0);
  SendMessageW(h.hwnd(), WM_NULL, 0, 0);
  EXPECT_EQ(h.Received() - before, 2);
  EXPECT_EQ(h.HostMessages().size(), 2u);
  h.Clear();
  EXPECT_EQ(h.Received() - before, 2) << "Clear leaves the count";
}

TEST(HostWindow, RefusedBufferStopsTheLine) {
  HostWindow h;
  // The refusal itself is logged as a GETBUFFER message but is no fault.
  h.RefuseBuffers(true);
  SendLine(h.hwnd(), L"never", 0);
  EXPECT_EQ(h.Count(WM_HOST_GETBUFFER), 1);
  EXPECT_EQ(h.Count(WM_HOST_JOURNAL), 0);
  EXPECT_TRUE(h.Journal().empty());
  EXPECT_TRUE(h.Faults().empty());
}

}  // namespace

namespace {

// A long run's log: a kept tail, and counts of everything since Clear.
TEST(HostWindow, AKeptTailStillCountsEveryMessage) {
  HostWindow h;
  // Keeps at most 4 messages and 2 journal lines.
  h.KeepLast(4, 2);
  SendMessageW(h.hwnd(), WM_HOST_RUNSTATE, 1, 0);
  for (int i = 0; i < 10; ++i) SendLine(h.hwnd(), (L"0132;Pradelin.dll;" + std::to_wstring(i)).c_str(), 0);
  SendMessageW(h.hwnd(), WM_HOST_RUNSTATE, 0, 0);
  EXPECT_LE(h.Messages().size(), 4u);
  EXPECT_EQ(h.HostMessages().back().msg, static_cast<UINT>(WM_HOST_RUNSTATE));
  EXPECT_EQ(h.Count(WM_HOST_RUNSTATE), 2);
  EXPECT_EQ(h.Count(WM_HOST_RUNSTATE, 1), 1);
  EXPECT_EQ(h.Count(WM_HOST_RUNSTATE, 0), 1);
  EXPECT_EQ(h.Count(WM_HOST_JOURNAL), 10);
  EXPECT_EQ(h.Count(WM_HOST_GETBUFFER, 10000), 10);
  // 1 run state, 10 lines of 3 messages each and 1 more run state make 32, far more than the log
  // still holds.
  EXPECT_EQ(h.Received(), 32);
  const auto lines = h.Journal();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, L"0132;Pradelin.dll;8");
  EXPECT_EQ(lines[1].text, L"0132;Pradelin.dll;9");
  EXPECT_EQ(h.Buffers().Recorded(), 10);
  EXPECT_TRUE(h.Faults().empty());
  // Clear resets these counts, unlike Received, which runs on.
  h.Clear();
  EXPECT_EQ(h.Count(WM_HOST_JOURNAL), 0);
  EXPECT_EQ(h.Count(WM_HOST_RUNSTATE, 1), 0);
}

// Counts kept apart from the log say what a walk of the whole log says.
TEST(HostWindow, CountsAgreeWithTheWholeLog) {
  HostWindow h;
  SendMessageW(h.hwnd(), WM_HOST_INSTANCE, 27, 0);
  SendMessageW(h.hwnd(), WM_HOST_RUNSTATE, 1, 0);
  // The buffer address travels as wParam in two of the three messages, so the counts by value are
  // also tested on values not known in advance.
  for (int i = 0; i < 5; ++i) SendLine(h.hwnd(), L"0101;Pradelin.dll;x", 3);
  SendMessageW(h.hwnd(), WM_HOST_RUNSTATE, 0, 0);
  SendMessageW(h.hwnd(), WM_HOST_HELP, 0x12345678, 0);
  const auto all = h.Messages();
  for (const HostMessage& m : all) {
    int same = 0, sameMsg = 0;
    // Recounts the full log for each of its entries, once by message alone and once by message and
    // wParam, to compare with the counts kept on the side.
    for (const HostMessage& o : all) {
      sameMsg += o.msg == m.msg;
      same += o.msg == m.msg && o.wParam == m.wParam;
    }
    EXPECT_EQ(h.Count(m.msg), sameMsg) << DescribeMessage(m);
    EXPECT_EQ(h.Count(m.msg, m.wParam), same) << DescribeMessage(m);
  }
}

}  // namespace

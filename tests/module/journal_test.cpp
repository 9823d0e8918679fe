#include <gtest/gtest.h>

#include "host/host_window.h"
#include "module/host_messages.h"
#include "module/journal.h"
#include "module/module_state.h"

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override { module::SetHostWnd(host.hwnd()); }
  // Runs before the host member is destroyed, so the module is not left with the handle of a dead
  // window.
  void TearDown() override { module::SetHostWnd(nullptr); }
  HostWindow host;
};

TEST_F(JournalTest, OneLineIsGetJournalFreeWithTheSameBuffer) {
  SendJournalLine(JournalLine(L"0101", L"Start x"), kLineStartEnd);
  const std::vector<HostMessage> m = host.HostMessages();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].msg, WM_HOST_GETBUFFER);
  EXPECT_EQ(m[0].wParam, 10000u);
  EXPECT_EQ(m[0].lParam, 0);
  EXPECT_EQ(m[1].msg, WM_HOST_JOURNAL);
  EXPECT_EQ(m[1].lParam, 3);
  EXPECT_EQ(m[2].msg, WM_HOST_FREEBUFFER);
  EXPECT_NE(m[1].wParam, 0u);
  EXPECT_EQ(m[2].wParam, m[1].wParam);
  ASSERT_EQ(host.Journal().size(), 1u);
  EXPECT_EQ(host.Journal()[0].text, L"0101;Pradelin.dll;Start x");
  EXPECT_TRUE(host.Faults().empty()) << host.Tail();
}

TEST_F(JournalTest, NoBufferMeansNothingMoreIsSent) {
  host.RefuseBuffers(true);
  SendJournalLine(L"0132;Pradelin.dll;x", kLinePoint);
  const std::vector<HostMessage> m = host.HostMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].msg, WM_HOST_GETBUFFER);
  EXPECT_TRUE(host.Faults().empty()) << host.Tail();
}

TEST_F(JournalTest, ALongLineIsCutInsideTheBuffer) {
  SendJournalLine(std::wstring(20000, L'a'), kLinePoint);
  ASSERT_EQ(host.Journal().size(), 1u);
  // 10000 units less one for the terminating null.
  EXPECT_EQ(host.Journal()[0].text.size(), 9999u);
  EXPECT_EQ(host.Journal()[0].fault, "") << "terminated inside the buffer";
  EXPECT_TRUE(host.Faults().empty()) << "nothing past the 10000 units: " << host.Tail();
}

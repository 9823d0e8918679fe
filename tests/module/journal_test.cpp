/*
 * Checks the exchange that hands one journal line to the host: request a buffer, send the line in
 * it, have it freed. A Recorder plays the host window and keeps the messages in order, so both the
 * sequence and the buffer's contents can be checked.
 */
#include <gtest/gtest.h>

#include "module/journal.h"
#include "module/module_state.h"
#include "tests/support/recorder.h"

class JournalTest : public ::testing::Test {
 protected:
  // Each test gets a new Recorder, so the module must be pointed at its window again.
  void SetUp() override { module::SetHostWnd(host.hwnd()); }
  Recorder host;
};

TEST_F(JournalTest, OneLineIsGetJournalFreeWithTheSameBuffer) {
  SendJournalLine(JournalLine(L"0101", L"Start x"), kLineStartEnd);
  ASSERT_EQ(host.messages.size(), 3u);
  EXPECT_EQ(host.messages[0].msg, WM_HOST_GETBUFFER);
  EXPECT_EQ(host.messages[0].wParam, 10000u);
  EXPECT_EQ(host.messages[0].lParam, 0);
  EXPECT_EQ(host.messages[1].msg, WM_HOST_JOURNAL);
  EXPECT_EQ(host.messages[1].lParam, 3);
  EXPECT_EQ(host.messages[2].msg, WM_HOST_FREEBUFFER);
  EXPECT_EQ(host.messages[1].wParam, reinterpret_cast<WPARAM>(host.buffer_.data()));
  EXPECT_EQ(host.messages[2].wParam, host.messages[1].wParam);
  EXPECT_EQ(host.lines.at(0).first, L"0101;Pradelin.dll;Start x");
}

TEST_F(JournalTest, NoBufferMeansNothingMoreIsSent) {
  host.giveBuffer = false;
  SendJournalLine(L"0132;Pradelin.dll;x", kLinePoint);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].msg, WM_HOST_GETBUFFER);
}

TEST_F(JournalTest, ALongLineIsCutInsideTheBuffer) {
  SendJournalLine(std::wstring(20000, L'a'), kLinePoint);
  EXPECT_TRUE(host.GuardIntact());
  EXPECT_EQ(host.buffer_[9999], 0);
  // 9999 characters and the closing zero fill the 10000 units requested.
  EXPECT_EQ(host.lines.at(0).first.size(), 9999u);
}

/*
 * Plays the buffer protocol Get, Journal, Free against JournalBuffers and checks the recorded
 * lines and the faults. Misuse does not stop a test: it adds a text to Faults or to the line
 * itself, and the tests search for a telling part of it. Freed buffers stay in memory for a while,
 * up to kWatched of them, so that late writes and late messages can still be noticed. Recorded
 * lines are kept apart from the buffers and outlive them.
 */
#include "host/journal_buffers.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace {

// A buffer address travels as a message result, so it has to be cast back before text can be
// written.
wchar_t* AsText(LRESULT p) { return reinterpret_cast<wchar_t*>(p); }

TEST(JournalBuffers, CleanLineIsRecordedWithItsKind) {
  JournalBuffers j;
  const LRESULT p = j.Get(10000);
  ASSERT_NE(p, 0);
  std::wcscpy(AsText(p), L"0101;Pradelin.dll;Start");
  j.Journal(p, 3);
  j.Free(p);
  const auto lines = j.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, L"0101;Pradelin.dll;Start");
  EXPECT_EQ(lines[0].kind, 3);
  EXPECT_TRUE(lines[0].fault.empty());
  EXPECT_TRUE(j.Faults().empty());
  EXPECT_EQ(j.Outstanding(), 0);
}

TEST(JournalBuffers, WrongSizeIsAFault) {
  JournalBuffers j;
  j.Get(5000);
  ASSERT_EQ(j.Faults().size(), 1u);
  EXPECT_NE(j.Faults()[0].find("5000"), std::string::npos);
}

TEST(JournalBuffers, OverrunIntoTheGuardIsAFault) {
  JournalBuffers j;
  const LRESULT p = j.Get(10000);
  // Valid indices run from 0 to 9999, so this is the first unit past the buffer and falls into the
  // guard behind it. The terminator written next at index 0 keeps the missing-terminator fault out
  // of this test.
  AsText(p)[10000] = L'x';
  AsText(p)[0] = 0;
  j.Journal(p, 0);
  j.Free(p);
  ASSERT_FALSE(j.Lines()[0].fault.empty());
  EXPECT_NE(j.Lines()[0].fault.find("past the 10000"), std::string::npos);
}

TEST(JournalBuffers, LineWithoutTerminatorIsAFault) {
  JournalBuffers j;
  const LRESULT p = j.Get(10000);
  // Nothing was written, yet no terminator is found: a new buffer does not come zeroed. The
  // recorded text stops at the full 10000 units.
  j.Journal(p, 0);
  j.Free(p);
  EXPECT_NE(j.Lines()[0].fault.find("terminator"), std::string::npos);
  EXPECT_EQ(j.Lines()[0].text.size(), 10000u);
}

TEST(JournalBuffers, WrongOrderAndPointersAreFaults) {
  JournalBuffers j;
  const LRESULT p = j.Get(10000);
  AsText(p)[0] = 0;
  j.Free(p);          // before JOURNAL
  j.Journal(p, 0);    // after FREEBUFFER
  j.Free(p);          // twice
  j.Journal(12345, 0);  // never handed out
  const auto f = j.Faults();
  // Each misuse adds one fault, in the order of the calls, and the object carries on after each.
  ASSERT_EQ(f.size(), 4u);
  EXPECT_NE(f[0].find("before JOURNAL"), std::string::npos);
  EXPECT_NE(f[1].find("after FREEBUFFER"), std::string::npos);
  EXPECT_NE(f[2].find("second FREEBUFFER"), std::string::npos);
  EXPECT_NE(f[3].find("unknown buffer"), std::string::npos);
}

TEST(JournalBuffers, WriteAfterFreeShowsInTheAudit) {
  JournalBuffers j;
  const LRESULT p = j.Get(10000);
  AsText(p)[0] = 0;
  j.Journal(p, 0);
  j.Free(p);
  EXPECT_TRUE(j.Faults().empty());
  // The memory is still held after Free, which is what makes this write detectable. It is found
  // when Faults is next called, since the call before it reported nothing.
  AsText(p)[3] = L'a';
  ASSERT_EQ(j.Faults().size(), 1u);
  EXPECT_NE(j.Faults()[0].find("after FREEBUFFER"), std::string::npos);
}

TEST(JournalBuffers, RefusedBufferIsZeroAndLaterUseIsAFault) {
  JournalBuffers j;
  j.Refuse(true);
  EXPECT_EQ(j.Get(10000), 0);
  EXPECT_EQ(j.Refused(), 1);
  EXPECT_TRUE(j.Faults().empty());
  // Refusing is no fault, but using the returned 0 as a buffer is, once for each message.
  j.Journal(0, 0);
  j.Free(0);
  const auto f = j.Faults();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_NE(f[0].find("returned 0"), std::string::npos);
  EXPECT_NE(f[1].find("returned 0"), std::string::npos);
}

// One clean line: GETBUFFER, the text, JOURNAL, FREEBUFFER; its buffer.
LRESULT OneLine(JournalBuffers& j, const wchar_t* text) {
  const LRESULT p = j.Get(10000);
  std::wcscpy(AsText(p), text);
  j.Journal(p, 0);
  j.Free(p);
  // The buffer is already given back here. Callers may touch it only while it is still among the
  // watched ones.
  return p;
}

TEST(JournalBuffers, ALongRunHoldsABoundedNumberOfBuffers) {
  JournalBuffers j;
  for (int i = 0; i < 5000; ++i) OneLine(j, L"0132;Pradelin.dll;00:00:01:000000*Measure  TH1:R1 20.5 C 1:00:00");
  // 5000 buffers were freed but at most kWatched are still held, while the count of lines keeps
  // all 5000.
  EXPECT_LE(j.Held(), JournalBuffers::kWatched);
  EXPECT_EQ(j.Outstanding(), 0);
  EXPECT_EQ(j.LineCount(), 5000u);
  EXPECT_EQ(j.LastLine().text, L"0132;Pradelin.dll;00:00:01:000000*Measure  TH1:R1 20.5 C 1:00:00");
  EXPECT_TRUE(j.Faults().empty());
}

TEST(JournalBuffers, AWriteAfterFreeIsToldWhenItsBufferIsGivenBack) {
  JournalBuffers j;
  const LRESULT first = OneLine(j, L"first");
  // The text "first" ends with its terminator at index 5, so this write at 7 leaves the recorded
  // line alone and changes only the freed buffer.
  AsText(first)[7] = L'a';
  // The buffer leaves the watch here; its late write is audited on the way.
  for (size_t i = 0; i < JournalBuffers::kWatched; ++i) OneLine(j, L"more");
  EXPECT_EQ(j.Held(), JournalBuffers::kWatched);
  const auto f = j.Faults();
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NE(f[0].find("write after FREEBUFFER"), std::string::npos);
}

TEST(JournalBuffers, LateMessagesAboutAWatchedBufferAreFaults) {
  JournalBuffers j;
  const LRESULT first = OneLine(j, L"first");
  // One round fewer than in the test above: with the first buffer that makes exactly kWatched
  // freed ones, so the first is the oldest still watched. Writing i + 1 avoids a subtraction on an
  // unsigned value.
  for (size_t i = 0; i + 1 < JournalBuffers::kWatched; ++i) OneLine(j, L"more");
  j.Free(first);
  j.Journal(first, 0);
  const auto f = j.Faults();
  ASSERT_EQ(f.size(), 2u);
  EXPECT_NE(f[0].find("second FREEBUFFER"), std::string::npos);
  EXPECT_NE(f[1].find("after FREEBUFFER"), std::string::npos);
}

TEST(JournalBuffers, LinesStillLentAreKeptHoweverManyAreFreed) {
  JournalBuffers j;
  const LRESULT lent = j.Get(10000);
  // Only freed buffers can be pushed out of the watch, so the one still lent stays valid however
  // many others come and go.
  for (int i = 0; i < 200; ++i) OneLine(j, L"more");
  AsText(lent)[0] = 0;
  j.Journal(lent, 3);
  j.Free(lent);
  EXPECT_TRUE(j.Faults().empty());
  EXPECT_EQ(j.LastLine().kind, 3);
}

TEST(JournalBuffers, UnfreedBufferIsOutstanding) {
  JournalBuffers j;
  j.Get(10000);
  EXPECT_EQ(j.Outstanding(), 1);
}

}  // namespace

namespace {

TEST(JournalBuffers, KeepsItsLastLinesAndCountsThemAll) {
  JournalBuffers j;
  j.KeepLast(3);
  for (int i = 0; i < 10; ++i) OneLine(j, (L"line " + std::to_wstring(i)).c_str());
  EXPECT_EQ(j.LineCount(), 3u);
  EXPECT_EQ(j.Recorded(), 10);
  const auto lines = j.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, L"line 7");
  EXPECT_EQ(lines[2].text, L"line 9");
  EXPECT_EQ(j.LastLine().text, L"line 9");
  j.Clear();
  EXPECT_EQ(j.Recorded(), 0);
  // Zero lifts the limit, so all ten lines are kept this time.
  j.KeepLast(0);
  for (int i = 0; i < 10; ++i) OneLine(j, L"again");
  EXPECT_EQ(j.LineCount(), 10u);
  EXPECT_TRUE(j.Faults().empty());
}

}  // namespace

/*
 * Runs an edit mask on plain strings, with no window involved. Every editing call gets the shown
 * text and the start of the selection, changes both in place and takes the end of the selection
 * separately. The typing cases feed one key at a time through a table; the other tests cover
 * normalizing, pasting, selections and masks that are refused.
 */
#include <gtest/gtest.h>

#include "forms/edit_mask.h"
#include "forms/layout.h"

namespace {

// The last field is the blank character. Here an empty position shows as 0, so the shown text is
// already a complete value.
const forms::EditMask kEndTime(L"99:99:99:999999;1;0");

struct TypingCase {
  const wchar_t* keys;  // '\b' Backspace, '~' Delete
  size_t caret;         // where typing starts
  const wchar_t* shown;
  size_t caretAfter;
};

class MaskTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(MaskTyping, KeystrokeByKeystroke) {
  const TypingCase& c = GetParam();
  // The caret is passed as both start and end, meaning nothing is selected; the call moves it
  // through the first of the two.
  std::wstring shown = kEndTime.Empty();
  size_t caret = c.caret;
  for (const wchar_t* k = c.keys; *k; ++k) {
    if (*k == L'\b') {
      kEndTime.Backspace(shown, caret, caret);
    } else if (*k == L'~') {
      kEndTime.Delete(shown, caret, caret);
    } else {
      kEndTime.Type(shown, caret, caret, *k);
    }
  }
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(caret, c.caretAfter);
  EXPECT_EQ(kEndTime.Value(shown), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    EndTime, MaskTyping,
    ::testing::Values(TypingCase{L"", 0, L"00:00:00:000000", 0},
                      TypingCase{L"12", 0, L"12:00:00:000000", 3},   // steps over ':'
                      TypingCase{L"013000500000", 0, L"01:30:00:500000", 15},
                      TypingCase{L"1a2", 0, L"12:00:00:000000", 3},  // letters refused
                      TypingCase{L"12:3", 0, L"12:30:00:000000", 4},  // ':' is no digit
                      TypingCase{L"9", 2, L"00:90:00:000000", 4},    // caret on a literal
                      TypingCase{L"123\b", 0, L"12:00:00:000000", 3},
                      TypingCase{L"12\b\b\b", 0, L"00:00:00:000000", 0},
                      TypingCase{L"5~", 3, L"00:50:00:000000", 4},
                      TypingCase{L"9999999999999", 0, L"99:99:99:999999", 15}));  // full: refused

TEST(EditMask, NormalizeKeepsLiteralsAndDigitsOnly) {
  EXPECT_EQ(kEndTime.Normalize(L"  :  :  :      "), L"00:00:00:000000");
  // Works position by position: x stands where a digit belongs and becomes 0, and the semicolon
  // stands where the colon belongs and is replaced by it.
  EXPECT_EQ(kEndTime.Normalize(L"1x;22"), L"10:22:00:000000");
  EXPECT_EQ(kEndTime.Normalize(L""), L"00:00:00:000000");
}

TEST(EditMask, ValueReadsBlankAsZero) {
  const forms::EditMask underscore(L"99:99;1;_");
  EXPECT_EQ(underscore.Empty(), L"__:__");
  EXPECT_EQ(underscore.Value(L"1_:_2"), L"10:02");
}

TEST(EditMask, PasteAcceptsDigitsAndMatchingLiteralsOnly) {
  std::wstring shown = kEndTime.Empty();
  size_t caret = 0;
  EXPECT_TRUE(kEndTime.Paste(shown, caret, 0, L"01:30:00:500000"));
  EXPECT_EQ(shown, L"01:30:00:500000");
  // A refused paste changes nothing, although its first two characters would fit on their own.
  EXPECT_FALSE(kEndTime.Paste(shown, caret = 0, 0, L"12ab"));
  EXPECT_EQ(shown, L"01:30:00:500000");
  // Digits without literals flow over the colons, and positions beyond the pasted text keep what
  // they had.
  EXPECT_TRUE(kEndTime.Paste(shown, caret = 0, 0, L"0205"));
  EXPECT_EQ(shown, L"02:05:00:500000");
  // Position 14 is the last of the 15, so there is room for one digit but not for two.
  EXPECT_FALSE(kEndTime.Paste(shown, caret = 14, 0, L"12"));  // past the end
}

TEST(EditMask, SelectionIsBlankedBeforeTyping) {
  std::wstring shown = L"12:34:56:789012";
  size_t start = 0;
  // Positions 0 to 4 are selected, the end being exclusive. They turn into 00:00 before the 7 goes
  // to the front.
  EXPECT_TRUE(kEndTime.Type(shown, start, 5, L'7'));
  EXPECT_EQ(shown, L"70:00:56:789012");
}

TEST(EditMask, MaskWithoutDigitPositionsIsRefused) {
  EXPECT_THROW(forms::EditMask(L"::;1;0"), forms::LayoutError);
}

}  // namespace

// Splitting a dependent-component name into type name and number.
#include <gtest/gtest.h>

#include "host/text.h"
#include "engine/reduction/dependent_name.h"

namespace {

using Form = DependentName::Form;

// For a name that is not split, type is the whole name and number is a filler that the test does
// not compare.
struct NameCase {
  const wchar_t* name;
  Form form;
  const wchar_t* type;
  uint16_t number;
};

// A name of digits alone, or an empty one, has no type part and is kWhole. One without trailing
// digits, or with a number above 65535, is kUnreadable. Leading zeros do not count towards the
// limit: X0000000000065535 still splits, X65536 does not.
TEST(DependentName, SplitsAtTheTrailingDigits) {
  const NameCase cases[] = {
      {L"X12", Form::kSplit, L"X", 12},
      {L"XY0", Form::kSplit, L"XY", 0},
      {L"R007", Form::kSplit, L"R", 7},
      {L"A1B2", Form::kSplit, L"A1B", 2},
      {L"X65535", Form::kSplit, L"X", 65535},
      {L"x 4", Form::kSplit, L"x ", 4},
      {L"X0000000000065535", Form::kSplit, L"X", 65535},
      {L"\x00e9" L"3", Form::kSplit, L"\x00e9", 3},
      {L"X\x0663", Form::kUnreadable, L"X\x0663", 0},  // only "0" to "9" are digits
      {L"X", Form::kUnreadable, L"X", 0},
      {L"X12a", Form::kUnreadable, L"X12a", 0},
      {L"X65536", Form::kUnreadable, L"X65536", 0},
      {L"X99999999999999", Form::kUnreadable, L"X99999999999999", 0},
      {L"", Form::kWhole, L"", 0},
      {L"12", Form::kWhole, L"12", 0},
      {L"0000000000000012", Form::kWhole, L"0000000000000012", 0},
  };
  for (const NameCase& c : cases) {
    const DependentName n = SplitDependentName(c.name);
    const std::string at = Narrow(c.name);
    EXPECT_EQ(n.form, c.form) << at;
    EXPECT_EQ(n.type, c.type) << at;
    // The number has a meaning only after a split, so the other forms are checked by form and type
    // alone.
    if (c.form == Form::kSplit) {
      EXPECT_EQ(n.number, c.number) << at;
    }
  }
}

}  // namespace

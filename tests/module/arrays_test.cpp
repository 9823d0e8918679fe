/*
 * Checks arrays that keep length and reference count in a header found from the data pointer,
 * matrices built of such rows, and reads through a host's pointer variable whose array may change
 * between calls. Name matching on a fixed 17-unit field and checked integer and rounding
 * arithmetic follow. Bad indexes, sizes and values are expected as RangeError, not as wrapped or
 * clamped results. The tests share no state, and each builds its own arrays or records.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/checked_round.h"
#include "module/engine_records.h"
#include "module/dyn_array.h"
#include "module/host_array.h"
#include "module/module_name.h"

TEST(DynArray, HeaderCarriesLengthAndCountAndGrowthZeroFills) {
  DynArray<double> a;
  EXPECT_EQ(a.Data(), nullptr);
  EXPECT_EQ(a.Length(), 0);
  a.SetLength(3);
  a[0] = 1;
  a[2] = 3;
  // Growing from 3 to 1000 keeps the first three elements and zeroes 3 to 999. The header's length
  // follows, while its count stays 1 for the single holder.
  a.SetLength(1000);
  EXPECT_EQ(HeaderOf(a.Data())->Length, 1000);
  EXPECT_EQ(HeaderOf(a.Data())->RefCount, 1);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[2], 3);
  for (int i = 3; i < 1000; ++i) ASSERT_EQ(a[i], 0.0) << i;
  a.SetLength(2);
  EXPECT_EQ(a.Length(), 2);
  EXPECT_EQ(a[0], 1);
  // Length 0 leaves a null pointer, as in an array never sized, so there is no header to read
  // afterwards.
  a.SetLength(0);
  EXPECT_EQ(a.Data(), nullptr);
}

TEST(DynArray, GrowToKeepsTheExactLengthOverGeometricStorage) {
  DynArray<int32_t> a;
  int moves = 0;
  const int32_t* last = nullptr;
  for (int64_t n = 1; n <= 10000; ++n) {
    a.GrowTo(n);
    a[n - 1] = static_cast<int32_t>(n);
    // Counts changes of address, the first allocation included. Doubling from one element passes
    // 10000 after 14 doublings, so geometric growth can stay under 20.
    if (a.Data() != last) ++moves;
    last = a.Data();
    ASSERT_EQ(a.Length(), n);
    ASSERT_EQ(HeaderOf(a.Data())->Length, n);
  }
  EXPECT_LT(moves, 20) << "storage must not move once per element";
  EXPECT_GE(a.Capacity(), 10000);
  // Shrinking keeps the storage; growing again zero-fills what comes back.
  a.GrowTo(3);
  EXPECT_EQ(a.Length(), 3);
  a.GrowTo(5);
  // The loop above had left 4 here and 5 in the next element. Zeros show that growth clears old
  // values even when the storage did not move.
  EXPECT_EQ(a[3], 0);
  EXPECT_EQ(a[4], 0);
  EXPECT_EQ(a[2], 3);
  // SetLength trims the storage to the length.
  a.SetLength(4);
  EXPECT_EQ(a.Capacity(), 4);
  EXPECT_EQ(a[3], 0);
}

// Whoever holds the array may write past its length, inside storage it was
// never told of: whatever comes into the array by growth starts zero all the
// same, and what stays in it is kept.
TEST(DynArray, GrowthInsideTheStorageZeroFillsWhatComesIn) {
  struct Case {
    const char* name;
    // first is the starting length, filled with k + 1, and room the capacity asked for along with
    // it. Elements below shrinkTo must survive; those from there up to growTo must read zero.
    int64_t first, room, shrinkTo, growTo;
    bool writtenPast;
  } cases[] = {
      {"into storage never in use", 2, 64, 2, 40, false},
      {"into storage written past the length", 2, 64, 2, 40, true},
      {"back over what it held", 30, 64, 5, 40, false},
      {"back over what it held, written past the length", 30, 64, 5, 64, true},
      {"beyond the old length, written past the length", 30, 64, 30, 64, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DynArray<int64_t> a;
    a.GrowTo(c.first, c.room);
    ASSERT_GE(a.Capacity(), c.room);
    for (int64_t k = 0; k < c.first; ++k) a[k] = k + 1;
    int64_t* const storage = a.Data();
    a.GrowTo(c.shrinkTo);
    if (c.writtenPast) {
      // The pattern runs to the end of the capacity, not just to growTo, so an element that growth
      // forgets to clear cannot be zero by luck.
      std::memset(storage + c.shrinkTo, 0xA5,
                  static_cast<size_t>(a.Capacity() - c.shrinkTo) * sizeof(int64_t));
    }
    a.GrowTo(c.growTo);
    // Had the storage moved, the new block could be zero for other reasons and the pattern would
    // never be met.
    ASSERT_EQ(a.Data(), storage) << "the storage must be the same for the case to mean anything";
    ASSERT_EQ(HeaderOf(a.Data())->Length, c.growTo);
    for (int64_t k = 0; k < c.shrinkTo; ++k) ASSERT_EQ(a[k], k + 1) << k;
    for (int64_t k = c.shrinkTo; k < c.growTo; ++k) ASSERT_EQ(a[k], 0) << k;
  }
}

TEST(DynArray, BadIndicesAndSizesAreRangeErrors) {
  DynArray<RComposant> pr(2);
  EXPECT_THROW(pr[2], RangeError);
  EXPECT_THROW(pr[-1], RangeError);
  EXPECT_THROW(pr.SetLength(-1), RangeError);
  EXPECT_THROW(pr.SetLength(INT64_MAX / 8), RangeError);
  // A refused size throws before the array is touched, so the old length stands.
  EXPECT_EQ(pr.Length(), 2);
}

TEST(DynMatrix, RowsAreArraysOfTheirOwn) {
  DynMatrix m;
  m.SetSize(3, 2);
  // Var gives the address of the pointer to the row table. At writes into the same rows, so the 5
  // set below shows up through this pointer too.
  double** rows = *m.Var();
  ASSERT_EQ(DynLength(rows), 3);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(DynLength(rows[r]), 2);
  m.At(2, 1) = 5;
  EXPECT_EQ(rows[2][1], 5);
  EXPECT_THROW(m.At(3, 0), RangeError);
  EXPECT_THROW(m.At(0, 2), RangeError);
  m.SetSize(2, 0);  // a tree has loop rows of no element
  // The table is fetched anew because resizing may have replaced it, which would leave the earlier
  // rows pointer stale.
  EXPECT_EQ(DynLength((*m.Var())[1]), 0);
}

TEST(HostArray, ReadsThroughTheVariableAndChecksEveryIndex) {
  DynArray<double> first(2), second(5);
  first[1] = 1.5;
  second[4] = 4.5;
  double* var = first.Data();
  EXPECT_EQ(HostLength(&var), 2);
  EXPECT_EQ(HostAt(&var, 1), 1.5);
  EXPECT_THROW(HostAt(&var, 2), RangeError);
  // The address passed stays the same while the array behind it changes. Index 4 is now valid
  // because the length is read from the current array at each call: 5, no longer 2.
  var = second.Data();  // the host replaced its array
  EXPECT_EQ(HostAt(&var, 4), 4.5);
  var = nullptr;
  // A null array counts as length 0, so even index 0 is out of range. A null address of the
  // variable is refused in the same way.
  EXPECT_EQ(HostLength(&var), 0);
  EXPECT_THROW(HostAt(&var, 0), RangeError);
  EXPECT_THROW(HostAt<double>(nullptr, 0), RangeError);
}

namespace {
TabLibDll Entry(const wchar_t* name, size_t units) {
  // Zeroed first, so a name shorter than the field is terminated. The unit count is passed in,
  // which lets a case carry characters behind an embedded zero; it must not exceed 17.
  TabLibDll e{};
  std::memcpy(e.Name, name, units * sizeof(wchar_t));
  return e;
}
}  // namespace

TEST(ModuleName, ComparesAsciiCaseInsensitivelyUpToTheFirstZero) {
  struct Case {
    const wchar_t* name;
    size_t units;
    bool own;
  } cases[] = {
      {L"pradelin.dll", 12, true},
      {L"PRADELIN.DLL", 12, true},
      {L"PraDeLin.Dll", 12, true},
      {L"pradelin.dll ", 13, false},
      {L"pradelin.dl", 11, false},
      {L"pradelin.dll\0xyz", 16, true},
      {L"\x00C9pradelin.dll", 13, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NamesModule(Entry(c.name, c.units), kOwnModuleName), c.own) << c.units;
  }
}

TEST(ModuleName, NonAsciiLettersAreNotFolded) {
  TabLibDll a = Entry(L"\x00E9.dll", 5);
  EXPECT_TRUE(NamesModule(a, L"\x00E9.dll"));
  // The two letters differ in case alone, yet they must not match.
  TabLibDll b = Entry(L"\x00C9.dll", 5);
  EXPECT_FALSE(NamesModule(b, L"\x00E9.dll"));
}

TEST(ModuleName, ANameFillingAll17UnitsIsReadWhole) {
  // Seventeen letters leave no room for a terminator, so reading has to stop at the field's size.
  // The zero put at index 12 below then cuts the name to 12.
  TabLibDll e = Entry(L"abcdefghijklmnopq", 17);
  EXPECT_EQ(FixedText(e.Name, 17).size(), 17u);
  EXPECT_TRUE(NamesModule(e, L"abcdefghijklmnopq"));
  e.Name[12] = 0;
  EXPECT_EQ(FixedText(e.Name, 17).size(), 12u);
}

TEST(CheckedArithmetic, OverflowIsARangeError) {
  EXPECT_THROW(CheckedAdd<int32_t>(INT32_MAX, 1), RangeError);
  EXPECT_THROW(CheckedMul<uint64_t>(UINT64_MAX, 2), RangeError);
  EXPECT_THROW((CheckedCast<int16_t>(40000)), RangeError);
  EXPECT_EQ((CheckedCast<uint16_t>(65535)), 65535);
}

TEST(CheckedRound, RoundsUpAndRefusesWhatNoInt32Holds) {
  EXPECT_EQ(CeilToInt32(2.5), 3);
  EXPECT_EQ(CeilToInt32(3.0), 3);
  EXPECT_EQ(CeilToInt32(-0.5), 0);
  EXPECT_EQ(CeilToInt32(2147483647.0), INT32_MAX);
  // 2147483647.5 is refused because it rounds up to 2147483648, one past the largest int32. NaN
  // compares false with everything, so a range check has to be written to reject it.
  for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY), 2147483647.5, -2147483649.0, 1e300})
    EXPECT_THROW(CeilToInt32(bad), RangeError) << bad;
}

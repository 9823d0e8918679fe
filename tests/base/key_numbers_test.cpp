/*
 * Checks that KeyNumbers hands out 0, 1, 2 and so on by first arrival, finds them again, and
 * refuses a key beyond the announced count or a negative count.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/key_numbers.h"

TEST(KeyNumbers, NumbersKeysInTheOrderFirstMet) {
  // Keys that differ only in high bits, or only in low ones, land apart.
  const uint64_t keys[] = {uint64_t{7} << 48, 5, uint64_t{7} << 16, 0, 6, uint64_t{1} << 63};
  KeyNumbers numbers(6);
  for (int32_t k = 0; k < 6; ++k) {
    EXPECT_EQ(numbers.Add(keys[k]), k);
    EXPECT_EQ(numbers.Add(keys[k]), k) << "a key met again keeps its number";
  }
  EXPECT_EQ(numbers.Count(), 6);
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(numbers.Find(keys[k]), k);
  EXPECT_EQ(numbers.Find(1), -1);
  // Key 1 was never added, so it would be a seventh key where six were announced.
  EXPECT_THROW(numbers.Add(1), RangeError) << "more keys than announced";
  numbers.Clear();
  EXPECT_EQ(numbers.Count(), 0);
  EXPECT_EQ(numbers.Find(5), -1);
  // Key 5 held number 1 before Clear; getting 0 now shows that numbering restarts.
  EXPECT_EQ(numbers.Add(5), 0);
}

TEST(KeyNumbers, FullUpToItsAnnouncedKeys) {
  KeyNumbers none(0);
  EXPECT_EQ(none.Find(0), -1);
  EXPECT_THROW(none.Add(0), RangeError);
  KeyNumbers many(65536);
  for (int32_t k = 0; k < 65536; ++k) ASSERT_EQ(many.Add(uint64_t{1} << 16 | uint64_t(k)), k);
  for (int32_t k = 0; k < 65536; ++k) ASSERT_EQ(many.Find(uint64_t{1} << 16 | uint64_t(k)), k);
  EXPECT_THROW(KeyNumbers(-1), RangeError);
}

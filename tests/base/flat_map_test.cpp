// The one-block hash map behind the schematic indexes.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/flat_map.h"

namespace {

struct Colliding {
  size_t operator()(uint32_t) const { return 7; }  // every key probes from one slot
};
struct Plain {
  size_t operator()(uint32_t k) const { return k; }
};

TEST(FlatMap, KeysThatShareASlotStayApartAndWrapAround) {
  FlatMap<uint32_t, int, Colliding> m(20);  // 64 slots: probing from 7 wraps past 63
  for (uint32_t k = 0; k < 20; ++k) m[k * 3] = static_cast<int>(k) + 100;
  for (uint32_t k = 0; k < 20; ++k) {
    ASSERT_NE(m.Find(k * 3), nullptr) << k;
    EXPECT_EQ(*m.Find(k * 3), static_cast<int>(k) + 100);
  }
  EXPECT_EQ(m.Find(1), nullptr);
  FlatMap<uint32_t, int, Plain> wrap(8);  // 16 slots
  wrap[15] = 1;
  wrap[31] = 2;  // slot 15 taken: goes on at slot 0
  wrap[0] = 3;
  EXPECT_EQ(*wrap.Find(15), 1);
  EXPECT_EQ(*wrap.Find(31), 2);
  EXPECT_EQ(*wrap.Find(0), 3);
  EXPECT_EQ(wrap.Find(47), nullptr);
}

TEST(FlatMap, ANewKeyStartsFromAZeroValueAndMoreKeysThanItsRoomIsARangeError) {
  FlatMap<uint32_t, int, Plain> m(4);  // 16 slots, half of them usable
  EXPECT_EQ(m[5], 0);
  m[5] += 2;
  EXPECT_EQ(m[5], 2);
  for (uint32_t k = 100; k < 107; ++k) m[k] = 1;
  EXPECT_THROW(m[200] = 1, RangeError);
  EXPECT_EQ(m[100], 1) << "a key already there is still served";
}

}  // namespace

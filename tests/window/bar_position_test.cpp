/*
 * Checks BarPosition's rounding and its offset of 100.
 */
#include <gtest/gtest.h>

#include <utility>

#include "window/bar_position.h"

TEST(BarPosition, RoundsHalvesToEvenThenOffsets) {
  // 22.5 rounds to 22 and 23.5 to 24, giving 122 and 124.
  const std::pair<float, int> cases[] = {
      {22.5f, 122}, {23.5f, 124}, {-100.0f, 0}, {300.0f, 400}, {21.4f, 121}, {-0.5f, 100}};
  for (const auto& [celsius, pos] : cases) EXPECT_EQ(BarPosition(celsius), pos) << celsius;
}

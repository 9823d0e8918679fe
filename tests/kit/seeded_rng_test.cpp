// The kit's generator and environment readers. The first numbers of a seed
// are pinned: a standard library of another make, or a change of the
// generator, would otherwise change every replayed case unnoticed.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "host/env_number.h"
#include "tests/support/seeded_rng.h"

TEST(SeededRng, TheFirstNumbersOfASeedArePinned) {
  SeededRng zero(0);  // splitmix64's published first outputs
  EXPECT_EQ(zero.Next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(zero.Next(), 0x6E789E6AA1B965F4ull);
  SeededRng r(42);
  const uint64_t first[] = {0xBDD732262FEB6E95ull, 0x28EFE333B266F103ull, 0x47526757130F9F52ull,
                            0x581CE1FF0E4AE394ull};
  for (uint64_t want : first) EXPECT_EQ(r.Next(), want);
}

TEST(SeededRng, ItsMappingsArePinned) {
  SeededRng dice(42);
  std::vector<int> rolls;
  for (int k = 0; k < 10; ++k) rolls.push_back(dice.Int(1, 6));
  EXPECT_EQ(rolls, (std::vector<int>{2, 2, 1, 1, 5, 1, 2, 3, 2, 3}));

  SeededRng real(42);
  EXPECT_DOUBLE_EQ(real.Real(), 0.7415648787718233);
  EXPECT_DOUBLE_EQ(real.Real(), 0.1599103928769201);

  SeededRng wide(42);
  EXPECT_EQ(wide.Int(INT32_MIN, INT32_MAX), -1343525227);
  EXPECT_EQ(wide.Int(INT32_MIN, INT32_MAX), 845607171);

  SeededRng deck(7);
  std::vector<int> cards = {0, 1, 2, 3, 4, 5, 6, 7};
  deck.Shuffle(cards);
  EXPECT_EQ(cards, (std::vector<int>{1, 4, 5, 2, 6, 0, 3, 7}));

  EXPECT_EQ(SeededRng::CaseSeed(5, 3), 0xE9B7B8175C25D135ull);
}

TEST(SeededRng, EveryDrawStaysInItsRange) {
  SeededRng r(1);
  for (int k = 0; k < 10000; ++k) {
    const int i = r.Int(-3, 3);
    ASSERT_GE(i, -3);
    ASSERT_LE(i, 3);
    const double d = r.Real();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    ASSERT_EQ(r.Below(1), 0);
  }
  EXPECT_EQ(r.Int(5, 5), 5);
  EXPECT_EQ(r.Int(5, 4), 5);
}

// Whichever way the variable was set, through the C runtime or Win32, every
// reader sees it: a test that sets one with SetEnvironmentVariable and a
// reader on getenv would disagree.
TEST(EnvGiven, SeesTheVariableHoweverItWasSet) {
  const char* name = "PRADELIN_KIT_ENV_TEST";
  _putenv_s(name, "");  // an empty value removes the variable
  EXPECT_FALSE(EnvGiven(name));
  _putenv_s(name, "2.5");
  EXPECT_TRUE(EnvGiven(name));
  _putenv_s(name, "");
  ASSERT_TRUE(SetEnvironmentVariableA(name, "0x20"));
  EXPECT_TRUE(EnvGiven(name));
  EXPECT_EQ(EnvNumber(name, 7), 32);
  EXPECT_EQ(EnvSeed(name, 99), 32u);
  SetEnvironmentVariableA(name, nullptr);
  EXPECT_FALSE(EnvGiven(name));
}

struct SeedCase {
  const char* text;  // null: unset
  uint64_t expected;
};

const SeedCase kSeedCases[] = {
    {nullptr, 99},
    {"", 99},
    {"18446744073709551615", UINT64_MAX},
    {"0x8000000000000001", 0x8000000000000001ull},
    {"0XfF", 255},
    {"010", 10},  // decimal, not octal: printed seeds replay as printed
    {" 7\t", 7},
    {"0", 0},
    {"18446744073709551616", 99},  // does not fit
    {"0x10000000000000000", 99},
    {"-1", 99},  // not wrapped round to a huge seed
    {"+5", 99},
    {"12x", 99},
    {"1 2", 99},
    {"0x", 99},
    {"0x1g", 99},
    {"seed", 99},
    {"  ", 99},
};

TEST(EnvSeed, TakesAllSixtyFourBitsOrTheFallback) {
  const char* name = "PRADELIN_KIT_SEED_TEST";
  for (const SeedCase& c : kSeedCases) {
    ASSERT_TRUE(SetEnvironmentVariableA(name, c.text) || !c.text);
    EXPECT_EQ(EnvSeed(name, 99), c.expected) << (c.text ? c.text : "(unset)");
  }
  SetEnvironmentVariableA(name, nullptr);
}

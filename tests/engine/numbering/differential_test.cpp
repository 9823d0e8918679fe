// The phase against the literal oracle on random reduced arrays. The run's
// seed is printed; NUMBERING_SEED=<seed> replays a run, and
// NUMBERING_CASE=<case seed> replays one failing case alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "host/env_number.h"
#include "tests/engine/numbering/literal_numbering.h"
#include "tests/engine/numbering/numbering_run.h"
#include "tests/engine/numbering/random_circuit.h"

namespace {

// Each case seed builds one circuit, which both phases number on separate run states. The first
// difference ends the test, as ASSERT_EQ returns at once.
TEST(NumberingDifferential, TheWalksLeaveWhatTheLiteralScansLeave) {
  // Zero stands for no single case; the run then uses the run seed and the case count.
  const uint64_t one = EnvGiven("NUMBERING_CASE") ? EnvSeed("NUMBERING_CASE", 0) : 0;
  const uint64_t seed = EnvSeed("NUMBERING_SEED", FreshSeed());
  const int cases = one ? 1 : static_cast<int>(EnvNumber("NUMBERING_CASES", 5000));
  std::printf("%d cases\n", cases);
  // Flushed before the first case, so that the count is out even if a case crashes or hangs.
  std::fflush(stdout);

  std::map<std::string, int> seen;
  for (int n = 0; n < cases; ++n) {
    const uint64_t caseSeed = one ? one : SeededRng::CaseSeed(seed, static_cast<uint64_t>(n));
    const RandomCase c = MakeRandomCase(caseSeed);
    const NumberingResult fast = RunNumbering(c.circuit, FastNumbering, c.prLength);
    const NumberingResult literal = RunNumbering(c.circuit, LiteralNumberNodes, c.prLength);
    const std::string diff = Difference(fast, literal);
    ASSERT_EQ(diff, "") << "NUMBERING_CASE=" << caseSeed << " (NUMBERING_SEED=" << seed
                        << ", case " << n << ", " << c.circuit.parts.size() << " elements)";

    // What the cases reached, so that a generator that drifts is noticed.
    std::string what = OutcomeName(fast.outcome);
    if (fast.outcome == Outcome::kWithMessage) {
      what += ' ';
      for (wchar_t ch : fast.s1) what += static_cast<char>(ch);  // English texts: ASCII
    }
    ++seen[what];
    if (fast.outcome == Outcome::kGoOn) {
      int outside = 0;
      for (const TGest& g : fast.gest) outside += g.Circuit == 0;
      if (outside) ++seen["go on, parts outside"];
      if (fast.branches > 1) ++seen["go on, several branches"];
      // A third run that keeps the nodes shows whether any were dropped: its l then differs from
      // that of the phase.
      const NumberingResult kept =
          RunNumbering(c.circuit, LiteralNumberNodesKeepingNodes, c.prLength);
      if (kept.l != fast.l) ++seen["go on, nodes dropped"];
    }
  }
  for (const auto& [what, count] : seen) std::printf("  %-28s %d\n", what.c_str(), count);
  // Short runs and replays may miss rare outcomes, so only runs of 1000 cases or more are checked;
  // with 5000, at least 100 must go on. An outcome that never came up reads as 0, because seen[]
  // adds the missing key.
  if (cases >= 1000) {
    EXPECT_GE(seen["go on"], cases / 50);
    EXPECT_GE(seen["range error"], 1);
    EXPECT_GE(seen["go on, parts outside"], 1);
    EXPECT_GE(seen["go on, several branches"], 1);
    EXPECT_GE(seen["go on, nodes dropped"], 1);
    int messages = 0;
    // Counts keys, not cases: each different message text made a key of its own above.
    for (const auto& [what, count] : seen) messages += what.rfind("message", 0) == 0 ? 1 : 0;
    EXPECT_EQ(messages, 3) << "texts 2, 4 and 5 all reached";
  }
}

}  // namespace

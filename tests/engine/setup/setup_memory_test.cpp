// Memory that a circuit asks for is a sizing question: set-up weighs each
// group of arrays against what the platform reports, here lowered by a
// test ceiling, and refuses a group that does not fit with its fixed text.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "tests/support/bench_timing.h"
#include "base/range_error.h"
#include "engine/memory_budget.h"
#include "tests/engine/setup/setup_fixture.h"

namespace {

constexpr uint64_t kMiB = 1024 * 1024;

std::atomic<uint64_t> g_ceiling{0};
std::atomic<int> g_queries{0};
std::atomic<int> g_dropAt{-1};  // the query at which nothing is left

// Counts from 1, so dropAt = 1 hits the first question. Only that one question gets 0; later ones
// get the ceiling again. The default of -1 is never reached.
uint64_t Ceiling() {
  const int q = ++g_queries;
  return q == g_dropAt.load() ? 0 : g_ceiling.load();
}

class MemoryTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    // The figures are set before the hook goes in, so no question can meet a ceiling left by an
    // earlier test.
    Lower(64 * kMiB);
    SetMemoryCeilingForTests(&Ceiling);
  }
  void TearDown() override {
    SetMemoryCeilingForTests(nullptr);
    SetupTest::TearDown();
  }
  // Also restarts the count of questions, so call it directly before the run whose questions are
  // to be numbered.
  static void Lower(uint64_t bytes, int dropAt = -1) {
    g_ceiling = bytes;
    g_queries = 0;
    g_dropAt = dropAt;
  }
};

TEST(ArrayBytes, CountsTheElementsAndTheirHeader) {
  EXPECT_EQ(ArrayBytes(0, 8), 0u);
  EXPECT_EQ(MatrixBytes(0, 100), 0u);
  EXPECT_EQ(MatrixBytes(5, 0), ArrayBytes(5, sizeof(double*))) << "empty rows take nothing";
  for (int64_t n : {1, 3, 511, 512, 10001}) {
    SCOPED_TRACE(n);
    // For n = 3 the size lies between 24 + 32 = 56 and 4152 bytes: the elements, a header of at
    // least 32 bytes and at most 4096 bytes more.
    EXPECT_GE(ArrayBytes(n, 8), static_cast<uint64_t>(n) * 8 + 32);
    EXPECT_LE(ArrayBytes(n, 8), static_cast<uint64_t>(n) * 8 + 32 + 4096);
    // A matrix is one array of row pointers, 8 bytes each in a 64-bit process, plus n separate
    // rows, each with its own header.
    EXPECT_EQ(MatrixBytes(n, n), ArrayBytes(n, 8) + static_cast<uint64_t>(n) * ArrayBytes(n, 8));
  }
  EXPECT_THROW(ArrayBytes(-1, 8), RangeError);
  // The product does not fit in 64 bits. Throwing matters here, since a wrapped size would look
  // small enough to be granted.
  EXPECT_THROW(ArrayBytes(INT64_MAX, 8), RangeError);
  EXPECT_THROW(MatrixBytes(3, -1), RangeError);
  EXPECT_THROW(MatrixBytes(INT64_MAX / 8, INT64_MAX / 8), RangeError);
}

TEST(AvailableMemory, IsWhatCanStillBeCommittedAndATestCanOnlyLowerIt) {
  MEMORYSTATUSEX before{}, after{};
  // GlobalMemoryStatusEx fails unless dwLength is set beforehand.
  before.dwLength = after.dwLength = sizeof before;
  ASSERT_TRUE(GlobalMemoryStatusEx(&before));
  const uint64_t platform = AvailableMemory();
  ASSERT_TRUE(GlobalMemoryStatusEx(&after));
  // The machine's figures move between the questions; the answer lies between.
  const auto commit = [](const MEMORYSTATUSEX& m) {
    return std::min(m.ullAvailPageFile, m.ullAvailVirtual);
  };
  EXPECT_GE(platform, std::min(commit(before), commit(after)));
  EXPECT_LE(platform, std::max(commit(before), commit(after)));
  EXPECT_EQ(MachineShare(), before.ullTotalPhys / 4);
  std::printf("available to the arrays: %.2f GB to commit, %.2f GB as the machine's share;"
              " %.2f GB of %.2f GB physical free\n",
              platform / 1e9, MachineShare() / 1e9, before.ullAvailPhys / 1e9,
              before.ullTotalPhys / 1e9);

  // Static, so that the lambda can read it without a capture.
  static std::atomic<uint64_t> ceiling;
  SetMemoryCeilingForTests([] { return ceiling.load(); });
  ceiling = 12345;
  EXPECT_EQ(AvailableMemory(), 12345u);
  // With the ceiling out of the way the platform's own figure must come through, never the huge
  // test value.
  ceiling = UINT64_MAX;
  EXPECT_LE(AvailableMemory(), before.ullTotalPageFile);
  // This test has no fixture to remove the hook, so it must do so itself.
  SetMemoryCeilingForTests(nullptr);
}

TEST_F(MemoryTest, ABudgetCountsItsOwnAndTheOtherLiveRunsTakings) {
  Lower(1000);
  {
    // Held by pointer so that it can end while the second budget is still alive.
    auto first = std::make_unique<MemoryBudget>();
    EXPECT_TRUE(first->Take(600));
    EXPECT_FALSE(first->Take(401));
    EXPECT_TRUE(first->Take(400));
    EXPECT_FALSE(first->Take(1));
    EXPECT_EQ(first->Taken(), 1000u);
    MemoryBudget second;
    EXPECT_TRUE(second.Take(0));
    EXPECT_FALSE(second.Take(1)) << "the first run's arrays are still there";
    first.reset();
    EXPECT_TRUE(second.Take(1000)) << "they went back with the first run";
  }
  {
    // What the run took may not show in the platform's figure yet.
    Lower(5000);
    // The ceiling stays at 5000 after 4000 are taken, as if the platform had not noticed. The
    // budget subtracts its own taking, so 1000 remain and 1001 fail.
    MemoryBudget own;
    EXPECT_TRUE(own.Take(4000));
    EXPECT_FALSE(own.Take(1001));
    EXPECT_TRUE(own.Take(1000));
  }
  {
    // What someone else took since the run's first question counts too.
    Lower(5000);
    MemoryBudget now;
    EXPECT_TRUE(now.Take(1000));
    // The first figure less the run's own taking leaves 4000, but the platform now reports 3000
    // and the lower one counts. The 1000 already taken are not subtracted from the new figure a
    // second time, or 3000 would fail.
    Lower(3000);
    EXPECT_FALSE(now.Take(3001));
    EXPECT_TRUE(now.Take(3000));
  }
}

TEST_F(MemoryTest, ALargeIncidenceMatrixThatDoesNotFitEndsTheRunAtOnce) {
  KernelModule* k = UseKernel(L"fake_kernel.dll");
  {
    // 10,000 branches: 800 MB of TA against 64 MB.
    NumberedRun n(Ring(10000), 9999);
    const auto t0 = BenchClock::now();
    EXPECT_EQ(n.SetUp(), PhaseEnd::kWithMessage);
    const double ms = MillisSince(t0);
    // The time is printed for the reader and not checked, so a slow machine cannot fail the test.
    std::printf("refused 800 MB of TA in %.2f ms\n", ms);
    EXPECT_EQ(n.R().s1, L"! Error SetLength TA");
    EXPECT_EQ(n.R().TA.Rows(), 0);
    EXPECT_EQ(n.R().TAdr.Length(), 0);
    EXPECT_EQ(n.R().Budget.Taken(), 0u);
    EXPECT_EQ(k->Count(kKitCycMat), 0);
  }
  // A following run whose 32 MB of TA fit sets up.
  NumberedRun next(Ring(2000), 1999);
  ASSERT_EQ(next.SetUp(), PhaseEnd::kGoOn) << Narrow(next.R().s1);
  EXPECT_EQ(next.R().TA.Rows(), 2000);
  // The last branch of the ring runs from node 1999 back to node 0: -1 where it starts, 1 where it
  // ends.
  EXPECT_EQ(next.R().TA.At(1999, 0), 1.0);
  EXPECT_EQ(next.R().TA.At(1999, 1999), -1.0);
}

struct GroupCase {
  int dropAt;  // the group's question is the dropAt-th of the run
  const wchar_t* message;
  int cycMatCalls;
};

TEST_F(MemoryTest, EachGroupThatDoesNotFitEndsTheRunWithItsText) {
  // The call counts show where the kernel comes in: CycMat runs after the TC group is granted and
  // before the TV group is asked for.
  const GroupCase cases[] = {
      {1, L"! Error SetLength TA", 0},
      {2, L"! Error SetLength TC", 0},
      {3, L"! Error SetLength TV at Ai", 1},
      {4, L"! Error SetLength TP2 \u00e0 VTp2", 1},
      {5, L"! Error SetLength TP \u00e0 VTp", 1},
  };
  // Three branches over nodes 0 to 2, in one loop. The ground element is not a branch and gets no
  // row, hence the lengths of 3 below.
  const std::vector<Reduced> circuit = {Off(kGroundKind), Br(kKindA, 1, 0), Br(kKindA, 1, 2),
                                        Br(kKindB, 2, 0)};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dropAt);
    KernelModule* k = UseKernel(L"fake_kernel.dll");
    Lower(64 * kMiB, c.dropAt);
    {
      NumberedRun n(circuit, 2);
      RunState& r = n.R();
      EXPECT_EQ(n.SetUp(), PhaseEnd::kWithMessage);
      EXPECT_EQ(r.s1, c.message);
      EXPECT_EQ(g_queries.load(), c.dropAt) << "one question per group, none after";
      EXPECT_EQ(k->Count(kKitCycMat), c.cycMatCalls);
      EXPECT_EQ(k->Count(kKitMathLock), 0);
      // The refused group holds nothing; the groups before it are whole.
      const int64_t lengths[] = {r.TA.Rows(), r.TC.Rows(), r.TV.Length(), r.TP2.Length(),
                                 r.TP.Length()};
      const int64_t whole[] = {3, 3, 3, 4, 3};
      for (int g = 0; g < 5; ++g)
        EXPECT_EQ(lengths[g], g + 1 < c.dropAt ? whole[g] : 0) << "group " << g + 1;
      // These arrays go with a group: Ai with the third, VTp2 with the fourth and TAdr with the
      // first. Each exists only if its group was granted.
      EXPECT_EQ(r.Ai.Length(), c.dropAt > 3 ? 3 : 0);
      EXPECT_EQ(r.VTp2.Length(), c.dropAt > 4 ? 4 : 0);
      EXPECT_EQ(r.TAdr.Length(), c.dropAt > 1 ? 3 : 0);
    }
    // Clears the drop and the count, so that the complete run below can be seen to ask exactly
    // five questions.
    Lower(64 * kMiB);
    NumberedRun next(circuit, 2);
    EXPECT_EQ(next.SetUp(), PhaseEnd::kGoOn) << "a following run works";
    EXPECT_EQ(g_queries.load(), 5);
  }
}

TEST_F(MemoryTest, RunsHeldAtOnceShareWhatTheMachineHas) {
  UseKernel(L"fake_kernel.dll");
  uint64_t one = 0;
  {
    // Measures what one run takes instead of fixing a number. The probe must end before the
    // ceiling is set, as its share would count against the runs that follow.
    NumberedRun probe(Ring(200), 199);
    ASSERT_EQ(probe.SetUp(), PhaseEnd::kGoOn);
    one = probe.R().Budget.Taken();
  }
  // Room for one and a half runs: the first fits, and the half left over is too little even for
  // the second run's TA.
  Lower(one + one / 2);
  auto first = std::make_unique<NumberedRun>(Ring(200), 199);
  ASSERT_EQ(first->SetUp(), PhaseEnd::kGoOn);
  {
    NumberedRun second(Ring(200), 199);
    EXPECT_EQ(second.SetUp(), PhaseEnd::kWithMessage);
    EXPECT_EQ(second.R().s1, L"! Error SetLength TA");
  }
  first.reset();
  NumberedRun third(Ring(200), 199);
  EXPECT_EQ(third.SetUp(), PhaseEnd::kGoOn) << "the first run's share came back";
}

}  // namespace

// What a machine reports decides which circuits set-up refuses: the commit
// and the address space bound what can be allocated, a quarter of the
// physical memory bounds what the runs may hold together, and how much
// physical memory is free at the moment decides nothing.
#include <cstdio>
#include <vector>

#include "engine/memory_budget.h"
#include "tests/engine/setup/setup_fixture.h"

namespace {

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kGiB = 1024 * kMiB;
constexpr uint64_t kAddressSpace = 128 * 1024 * kGiB;  // a 64-bit process

// The hook installed by SetUp returns whatever this holds when it is called, so a test changes the
// machine by assigning here.
MemoryFigures g_machine;

class MachineTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    SetMemoryFiguresForTests([] { return g_machine; });
  }
  void TearDown() override {
    // The hook is global and would otherwise stay in force for tests that follow. It goes before
    // the base class cleans up, the reverse of SetUp.
    SetMemoryFiguresForTests(nullptr);
    SetupTest::TearDown();
  }
};

struct MachineCase {
  const char* name;
  MemoryFigures figures;
  int branches;  // of a ring: TA holds branches x branches doubles
  const wchar_t* refusal;  // null: set-up goes on
};

MemoryFigures Machine(uint64_t total, uint64_t physFree, uint64_t commit,
                      uint64_t address = kAddressSpace) {
  MemoryFigures f;
  f.totalPhys = total;
  f.availPhys = physFree;
  f.availCommit = commit;
  f.availVirtual = address;
  return f;
}

// TA takes about 8 bytes times branches squared: 320 kB for 200 branches, 32 MB for 2000, 200 MB
// for 5000. A 512 MB machine's share is 128 MB, so it holds the second but not the third. For
// 32,768 branches the doubles alone are exactly 8 GiB: above the 6 GiB share of 24 GB, while on
// the 64 GB machine the share of 16 GiB would do and the row headers push the request past the 8
// GiB commit.
TEST_F(MachineTest, ACircuitIsRefusedOnlyWhenItCannotBeCommittedOrWouldCrowdTheMachine) {
  const MachineCase cases[] = {
      {"busy 24 GB machine, 1.2 GB free, commit far away",
       Machine(24 * kGiB, 1200 * kMiB, 20 * kGiB), 200, nullptr},
      {"busy machine without a page file: commit as low as free memory",
       Machine(24 * kGiB, 1200 * kMiB, 1200 * kMiB), 200, nullptr},
      {"almost nothing free, a small circuit still fits the commit",
       Machine(24 * kGiB, 50 * kMiB, 50 * kMiB), 200, nullptr},
      {"32 MB of TA on a 512 MB machine", Machine(512 * kMiB, 8 * kMiB, 4 * kGiB), 2000, nullptr},
      {"32 MB of TA beyond a 10 MB commit", Machine(24 * kGiB, 20 * kGiB, 10 * kMiB), 2000,
       L"! Error SetLength TA"},
      {"32 MB of TA beyond a 10 MB address space",
       Machine(24 * kGiB, 20 * kGiB, 20 * kGiB, 10 * kMiB), 2000, L"! Error SetLength TA"},
      {"200 MB of TA beyond a 512 MB machine's share", Machine(512 * kMiB, 400 * kMiB, 20 * kGiB),
       5000, L"! Error SetLength TA"},
      {"8.6 GB of TA (32,768 branches) on an idle 24 GB machine",
       Machine(24 * kGiB, 23 * kGiB, 23 * kGiB), 32768, L"! Error SetLength TA"},
      {"8.6 GB of TA beyond a 64 GB machine's commit", Machine(64 * kGiB, 60 * kGiB, 8 * kGiB),
       32768, L"! Error SetLength TA"},
  };
  for (const MachineCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseKernel(L"fake_kernel.dll");
    g_machine = c.figures;
    // Ring numbers its nodes from 0, so the highest node is one less than the number of branches.
    NumberedRun n(Ring(c.branches), c.branches - 1);
    const PhaseEnd end = n.SetUp();
    RunState& r = n.R();
    std::printf("%-62s %s\n", c.name, end == PhaseEnd::kGoOn ? "runs" : Narrow(r.s1).c_str());
    if (!c.refusal) {
      EXPECT_EQ(end, PhaseEnd::kGoOn) << Narrow(r.s1);
      EXPECT_EQ(r.TA.Rows(), c.branches);
      EXPECT_GT(r.Budget.Taken(), 0u);
    } else {
      EXPECT_EQ(end, PhaseEnd::kWithMessage);
      EXPECT_EQ(r.s1, c.refusal);
      EXPECT_EQ(r.TA.Rows(), 0) << "refused before anything was allocated";
      // TA is the first group asked for, so a refusal there leaves the budget untouched.
      EXPECT_EQ(r.Budget.Taken(), 0u);
    }
  }
}

TEST_F(MachineTest, TheLiveRunsTogetherHoldAQuarterOfThePhysicalMemoryAtMost) {
  // Free physical memory lower than any of the requests changes nothing.
  g_machine = Machine(4000, 1, UINT64_MAX);
  EXPECT_EQ(MachineShare(), 1000u);
  MemoryBudget first;
  EXPECT_TRUE(first.Take(600));
  {
    MemoryBudget second;
    // A refused request takes nothing, which is why 400 still fits right after it.
    EXPECT_FALSE(second.Take(401)) << "beside the first run's 600";
    EXPECT_TRUE(second.Take(400));
    EXPECT_FALSE(first.Take(1)) << "the share is full";
  }
  // The second budget gave back its 400 when its scope ended, so 600 + 400 reaches the share
  // exactly.
  EXPECT_TRUE(first.Take(400)) << "the second run gave its share back";
  EXPECT_FALSE(first.Take(1));
  EXPECT_EQ(first.Taken(), 1000u);
}

TEST_F(MachineTest, AFailedQueryBoundsNothing) {
  g_machine = MemoryFigures{};
  EXPECT_EQ(AvailableMemory(), UINT64_MAX);
  MemoryBudget b;
  EXPECT_TRUE(b.Take(UINT64_MAX / 8));
  // A quarter would fit the share on its own; it fails because an eighth is already taken, making
  // three eighths.
  EXPECT_FALSE(b.Take(UINT64_MAX / 4)) << "the share of an unbounded machine is still a quarter";
}

}  // namespace

// Dependent links: which component a controlled component's name finds.
#include <optional>
#include <vector>

#include "host/text.h"
#include "tests/engine/reduction/reduction_fixture.h"

namespace {

// All parts built here share this one kind, so a name can tell them apart only by type, rank and
// pin count.
constexpr uint32_t kA = kind::kSource;

struct PartSpec {
  const wchar_t* type;
  uint16_t rank;
  uint16_t pins = 2;
  const wchar_t* dependsOn = L"";
};

// With one reduced element for each part, controlled and target are indices both into parts and
// into PR.
struct DependentCase {
  const char* name;
  std::vector<PartSpec> parts;  // one reduced element each
  int controlled;
  int target;  // -1: stays unresolved
  // When empty, the work number stays as the fixture's plan has it.
  std::optional<uint16_t> workLeft = std::nullopt;  // by the last InitParCompo
};

class DependentLinks : public ReductionFixture {
 protected:
  // Adds the parts in order after what the schematic already holds, so a second call in one test
  // needs a new schematic first. An empty dependsOn registers no name.
  void Build(const std::vector<PartSpec>& parts) {
    Serve(kA);
    for (const PartSpec& p : parts) {
      const int i = Part(kA, p.type, p.rank, p.pins);
      if (*p.dependsOn) schematic.DependsOn(i, p.dependsOn);
    }
  }
};

// The link is a distance, not an index. In "the later of two" the controlled element 1 finds
// element 2 and gets 2 - 1 = 1; with both candidates before it, element 2 finds element 1 and gets
// -1.
TEST_F(DependentLinks, ANameFindsTheLastTwoPinComponentOfItsTypeAndRank) {
  const DependentCase cases[] = {
      {"type and number", {{L"C", 1, 2, L"X12"}, {L"X", 12}}, 0, 1},
      {"the later of two", {{L"X", 12}, {L"C", 1, 2, L"X12"}, {L"X", 12}}, 1, 2},
      {"the later of two, both before", {{L"X", 12}, {L"X", 12}, {L"C", 1, 2, L"X12"}}, 2, 1},
      {"never another pin count",
       {{L"X", 12}, {L"X", 12, 1}, {L"X", 12, 3}, {L"C", 1, 2, L"X12"}}, 3, 0},
      {"no two-pin component of that name", {{L"X", 12, 1}, {L"C", 1, 2, L"X12"}}, 1, -1},
      {"type names compare case-sensitively", {{L"x", 12}, {L"C", 1, 2, L"X12"}}, 1, -1},
      {"the name's case counts too", {{L"X", 12}, {L"C", 1, 2, L"x12"}}, 1, -1},
      {"another rank", {{L"X", 13}, {L"C", 1, 2, L"X12"}}, 1, -1},
      {"never the component itself", {{L"X", 12}, {L"X", 12, 2, L"X12"}}, 1, 0},
      {"only itself", {{L"X", 12, 2, L"X12"}, {L"V", 1}}, 0, -1},
      {"itself last, another after", {{L"X", 12, 2, L"X12"}, {L"X", 12}}, 0, 1},
      {"leading zeros", {{L"X", 12}, {L"C", 1, 2, L"X0012"}}, 1, 0},
      {"rank 0", {{L"X", 0}, {L"C", 1, 2, L"X0"}}, 1, 0},
      {"rank 65535", {{L"X", 65535}, {L"C", 1, 2, L"X65535"}}, 1, 0},
      {"a type name of ten units", {{L"ABCDEFGHIJ", 1}, {L"C", 1, 2, L"ABCDEFGHIJ1"}}, 1, 0},
      {"a name longer than any type name", {{L"ABCDEFGHIJ", 1}, {L"C", 1, 2, L"ABCDEFGHIJK1"}}, 1, -1},
      {"digits inside the type name", {{L"A1B", 2}, {L"C", 1, 2, L"A1B2"}}, 1, 0},
      // Names that cannot be split keep their link unresolved; the run goes on.
      {"no digits", {{L"X", 0}, {L"C", 1, 2, L"X"}}, 1, -1},
      {"a number above 65535", {{L"X", 4464}, {L"C", 1, 2, L"X70000"}}, 1, -1},
      {"65536", {{L"X", 0}, {L"C", 1, 2, L"X65536"}}, 1, -1},
      // Names that are not split are compared whole, with the work number as
      // the last module left it.
      {"only digits", {{L"12", 5}, {L"C", 1, 2, L"12"}}, 1, 0, 5},
      {"only digits, another work number", {{L"12", 5}, {L"C", 1, 2, L"12"}}, 1, -1, 6},
  };
  for (const DependentCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture is set up once for the whole test, so each case replaces the schematic and the
    // module table; otherwise its parts would follow those of the case before and the indices
    // would be off.
    schematic = Schematic();
    table = ModuleTable();
    Module().Install(schematic.Var(), {});
    Build(c.parts);
    // Goes on the last part's plan, because the work number that counts is the one left by the
    // last module to run.
    if (c.workLeft) Plan(static_cast<int>(c.parts.size()) - 1).work = *c.workLeft;
    ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
    EXPECT_EQ(PR(c.controlled).LienCompo,
              c.target >= 0 ? c.target - c.controlled : kUnresolvedLink);
  }
}

// X12 splits into X and 12, finds element 0 and leaves 12 as the work number. The name 12 is then
// compared whole with type "12" and rank 12, which is element 1. With 99 still in force it would
// find nothing, as no part has that rank.
TEST_F(DependentLinks, ANameThatIsNotSplitComparesWithThePreviousNamesNumber) {
  Build({{L"X", 12}, {L"12", 12}, {L"C", 1, 2, L"X12"}, {L"C", 2, 2, L"12"}});
  Plan(3).work = 99;  // replaced by the first name's number before it counts
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  EXPECT_EQ(PR(2).LienCompo, 0 - 2);
  EXPECT_EQ(PR(3).LienCompo, 1 - 3);
}

// No name is registered for element 1, so its link is set to unresolved by hand to make the search
// look at it.
TEST_F(DependentLinks, AnEmptyNameOnAnUnresolvedElementIsComparedWhole) {
  Build({{L"", 0}, {L"V", 1}});
  Plan(1).elements[0].LienCompo = kUnresolvedLink;
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  EXPECT_EQ(PR(1).LienCompo, 0 - 1);
}

// The three parts give 2, 1 and 3 elements, so the controlling part starts at element 3. Elements
// 0 and 1 are at distances 3 - 0 = 3 and 3 - 1 = 2 from it.
TEST_F(DependentLinks, EveryUnresolvedElementGetsItsOwnDistanceToTheFirstElement) {
  Build({{L"C", 1, 2, L"X12"}, {L"V", 1}, {L"X", 12}});
  // Copied first, since assign must not be given a reference into the vector it refills.
  const RComposant controlled = Plan(0).elements[0];
  Plan(0).elements.assign(2, controlled);
  // Kept equal to the number of elements assigned above.
  Plan(0).rin = 2;
  const RComposant controlling = Plan(2).elements[0];
  Plan(2).elements.assign(3, controlling);
  Plan(2).rin = 3;
  Plan(1).elements[0].LienCompo = 5;  // a distance the module gave itself
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  // The distances below hold only if the third part starts at element 3, so this is checked first.
  ASSERT_EQ(run->AiRi[2], 3);
  EXPECT_EQ(PR(0).LienCompo, 3);
  EXPECT_EQ(PR(1).LienCompo, 2);
  EXPECT_EQ(PR(2).LienCompo, 5) << "not 999999: left alone";
  EXPECT_EQ(PR(3).LienCompo, kNoLink);
}

// X12 is the last name handled: its type part X is left in s1 in place of XY from the first name,
// while l keeps the length of the whole name, 3, not that of the type.
TEST_F(DependentLinks, TheNameIsTheWorkingTextAndItsLengthTheWorkingInteger) {
  Build({{L"X", 12}, {L"C", 1, 2, L"XY7"}, {L"C", 2, 2, L"X12"}});
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  EXPECT_EQ(run->s1, L"X");
  EXPECT_EQ(record->l, 3);
}

}  // namespace

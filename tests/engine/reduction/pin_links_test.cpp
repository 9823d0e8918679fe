// Pin links: schematic links copied onto the reduced pins that stand for
// them, and the messages of links that cannot be copied.
#include <cstring>

#include "host/text.h"
#include "tests/engine/reduction/reduction_fixture.h"

namespace {

constexpr uint32_t kA = kind::kSource;
constexpr uint32_t kB = kind::kResistor;

class PinLinks : public ReductionFixture {
 protected:
  void SetUp() override {
    ReductionFixture::SetUp();
    Serve(kA);
    Serve(kB);
  }
  static void ExpectLink(const TBorne& b, uint32_t kind, uint16_t rank, uint8_t pin) {
    EXPECT_EQ(b.LComposant, kind);
    EXPECT_EQ(b.LRangCompo, rank);
    EXPECT_EQ(b.LBorne, pin);
  }
  static void ExpectUnlinked(const TBorne& b) { EXPECT_EQ(b.LComposant, 0u); }
};

TEST_F(PinLinks, TwoPinsLinkedToEachOtherGiveTwoLinks) {
  const int a = Part(kA, L"V", 1, 2);
  const int b = Part(kB, L"R", 1, 2);
  schematic.Wire(a, 1, b, 0);
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  ExpectLink(PR(0).RBorne[1], kB, 1, 0);
  ExpectLink(PR(1).RBorne[0], kA, 1, 1);
  ExpectUnlinked(PR(0).RBorne[0]);
  ExpectUnlinked(PR(1).RBorne[1]);
}

TEST_F(PinLinks, OnlyTheNearSideIsWritten) {
  const int a = Part(kA, L"V", 1, 2);
  const int b = Part(kB, L"R", 1, 2);
  schematic.Link(a, 0, b, 1);
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  ExpectLink(PR(0).RBorne[0], kB, 1, 1);
  ExpectUnlinked(PR(1).RBorne[1]);
}

TEST_F(PinLinks, LinksNameTheReducedElementAndPinThatStandForTheSchematicPins) {
  // A: element 0 carries pin 2, element 1 pins 1 and 0 (in that order).
  const int a = Part(kA, L"V", 1, 3);
  const int b = Part(kB, L"R", 7, 2);
  // B: one element carrying pin 1 as its pin 0, pin 0 as its pin 1.
  schematic.Link(a, 0, b, 0);
  schematic.Link(a, 2, b, 1);
  schematic.Link(b, 1, a, 1);
  StandInComponent& pa = Plan(a);
  RComposant e = pa.elements[0];
  pa.elements.assign(2, e);
  pa.rin = 2;
  pa.elements[0].RNbBorn = 1;
  pa.elements[0].RABorn[0] = 2;
  pa.elements[0].RABorn[1] = 0;  // one pin only: this entry does not count
  pa.elements[0].RangCompo = 100;
  pa.elements[1].RABorn[0] = 1;
  pa.elements[1].RABorn[1] = 0;
  pa.elements[1].RangCompo = 101;
  Plan(b).elements[0].RABorn[0] = 1;
  Plan(b).elements[0].RABorn[1] = 0;
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  ExpectLink(PR(1).RBorne[1], kB, 7, 1);  // A pin 0 -> B pin 0
  ExpectLink(PR(0).RBorne[0], kB, 7, 0);  // A pin 2 -> B pin 1
  ExpectLink(PR(2).RBorne[0], kA, 101, 0);  // B pin 1 -> A pin 1
  ExpectUnlinked(PR(0).RBorne[1]);
}

TEST_F(PinLinks, ALinkGoesToTheFirstComponentOfTheKindAndRank) {
  const int a = Part(kA, L"V", 1, 2);
  Part(kB, L"R", 3, 2);
  Part(kB, L"R", 3, 2);
  schematic.Link(a, 0, 2, 0);  // names kind B rank 3: component 1 comes first
  Plan(1).elements[0].RangCompo = 31;
  Plan(2).elements[0].RangCompo = 32;
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  ExpectLink(PR(0).RBorne[0], kB, 31, 0);
}

TEST_F(PinLinks, APinLinkedToAnotherPinOfItsOwnComponentIsAllowed) {
  const int a = Part(kA, L"V", 1, 2);
  Part(kB, L"R", 1, 2);
  schematic.Link(a, 0, a, 1);
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  ExpectLink(PR(0).RBorne[0], kA, 1, 1);
}

TEST_F(PinLinks, LinksThatNameNoComponentAreLeftUnlinked) {
  const int a = Part(kA, L"V", 1, 2);
  const int b = Part(kB, L"R", 1, 2);
  const int beyond = Part(kB, L"R", 9, 2);  // outside INbrComposant
  schematic.LinkRaw(a, 0, kB, 2, 0);        // no such rank
  schematic.LinkRaw(a, 1, 4242, 1, 0);      // no such kind
  schematic.Link(b, 0, beyond, 0);
  inbr = 1;
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  for (int i = 0; i < 2; ++i)
    for (const TBorne& l : PR(i).RBorne) ExpectUnlinked(l);
}

TEST_F(PinLinks, TheLinksReservedBytesAndTheModulesOwnBytesAreCarried) {
  const int a = Part(kA, L"V", 1, 2);
  const int b = Part(kB, L"R", 1, 2);
  schematic.Wire(a, 0, b, 1);
  RComposant& e = Plan(a).elements[0];
  auto* bytes = reinterpret_cast<uint8_t*>(&e);
  for (size_t k = 0; k < sizeof e; ++k) bytes[k] = static_cast<uint8_t>(0xA0 + k % 16);
  e.RComposant = kA;
  e.AffiCompo = 0;
  e.LienCompo = 0;
  e.RangCompo = 1;
  e.RNbBorn = 2;
  e.RABorn[0] = 0;
  e.RABorn[1] = 1;
  RComposant expect = e;
  expect.RBorne[0].LComposant = kB;
  expect.RBorne[0].LRangCompo = 1;
  expect.RBorne[0].LBorne = 1;
  ASSERT_EQ(Reduce(), PhaseEnd::kGoOn) << Narrow(run->s1);
  EXPECT_EQ(std::memcmp(&PR(0), &expect, sizeof expect), 0);
}

struct LinkErrorCase {
  const char* name;
  int linkFrom, pinFrom, linkTo, pinTo;
  int16_t nearPins[2];  // RABorn of component 0's element
  uint16_t nearCount;   // its RNbBorn
  const wchar_t* message;
};

TEST_F(PinLinks, LinksThatCannotBeCopiedEndTheRun) {
  const LinkErrorCase cases[] = {
      {"a pin linked to itself", 0, 1, 0, 1, {0, 1}, 2, L"Same link error"},
      {"no element carries the near pin", 0, 1, 1, 0, {0, 5}, 2, L"Link error"},
      {"a one-pin element does not carry its second entry", 0, 1, 1, 0, {0, 1}, 1, L"Link error"},
      {"no element carries the far pin", 1, 0, 0, 1, {0, 5}, 2, L"link error"},
      {"the far pin through a one-pin element", 1, 0, 0, 1, {0, 1}, 1, L"link error"},
  };
  for (const LinkErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    schematic = Schematic();
    Module().Install(schematic.Var(), {});
    Part(kA, L"V", 1, 2);
    Part(kB, L"R", 1, 2);
    schematic.Link(c.linkFrom, c.pinFrom, c.linkTo, c.pinTo);
    RComposant& e = Plan(0).elements[0];
    e.RABorn[0] = c.nearPins[0];
    e.RABorn[1] = c.nearPins[1];
    e.RNbBorn = c.nearCount;
    EXPECT_EQ(Reduce(), PhaseEnd::kWithMessage);
    EXPECT_EQ(Narrow(run->s1), Narrow(c.message));
  }
}

TEST_F(PinLinks, TheNearSearchStaysWithinTheComponentsOwnElements) {
  // Component 0's second element carries pin 1 but says it belongs to 1.
  Part(kA, L"V", 1, 2);
  Part(kB, L"R", 1, 2);
  schematic.Link(0, 1, 1, 0);
  StandInComponent& p = Plan(0);
  const RComposant e = p.elements[0];
  p.elements.assign(2, e);
  p.rin = 2;
  p.elements[0].RABorn[1] = 0;
  p.elements[1].RABorn[0] = 1;
  p.elements[1].AffiCompo = 1;
  EXPECT_EQ(Reduce(), PhaseEnd::kWithMessage);
  EXPECT_EQ(run->s1, L"Link error");
}

// The pin loop over a component with more pins than RBorne holds meets a
// range error at pin 61: the links before it are copied, and a link that
// cannot be copied ends the run first only when it comes before.
TEST_F(PinLinks, APinBeyondRBorneStopsTheLinksWhereThePinLoopReachesIt) {
  struct Case {
    const char* name;
    int wide;     // the component with 62 pins
    bool throws;  // else "Link error"
  };
  const Case cases[] = {
      {"the wide component first", 0, true},
      {"the wide component after a link that cannot be copied", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    schematic = Schematic();
    Module().Install(schematic.Var(), {});
    Part(kA, L"V", 1, 2);
    Part(kB, L"R", 1, 2);
    Part(kB, L"R", 2, 2);
    schematic[c.wide].RNbBorn = 62;
    schematic.Link(c.wide, 0, 2, 1);  // copied before the range error
    // Pin 1 of the other component, which no element of it carries.
    const int other = 1 - c.wide;
    schematic.Link(other, 1, 2, 0);
    Plan(other).elements[0].RABorn[1] = 5;
    if (c.throws) {
      EXPECT_THROW(Reduce(), RangeError);
      ExpectLink(PR(0).RBorne[0], kB, 2, 1);
    } else {
      EXPECT_EQ(Reduce(), PhaseEnd::kWithMessage);
      EXPECT_EQ(run->s1, L"Link error");
    }
  }
}

}  // namespace

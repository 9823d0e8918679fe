/*
 * Builds host-side data with the helper classes and reads it back to check that each value landed
 * where the host layout puts it. A test fills a module table, a schematic or a parameter block,
 * then looks at it through Var() with HostLength and HostAt, or through the builder's own index
 * and name lookups.
 */
#include <gtest/gtest.h>

#include "host/kinds.h"
#include "host/module_table.h"
#include "host/param_block.h"
#include "host/schematic.h"
#include "module/host_array.h"

namespace {

TEST(Builders, ModuleTableIsAHostArray) {
  ModuleTable t;
  t.Add(L"calvanor.dll", reinterpret_cast<HMODULE>(0x1234), 0);
  t.Add(L"a-name-of-exactly-17", nullptr, 7, 2);
  PTabd var = t.Var();
  ASSERT_EQ(HostLength(var), 2);
  EXPECT_EQ(HostAt(var, 0).Handle, 0x1234u);
  EXPECT_EQ(HostAt(var, 1).Composant, 7u);
  EXPECT_EQ(HostAt(var, 1).Activate, 2);
  EXPECT_EQ(HostAt(var, 1).Name[16], L'y');  // cut to 17 units, no terminator
  EXPECT_EQ(HeaderOf(*var)->RefCount, 1);
}

TEST(Builders, SchematicLinksAndNames) {
  Schematic s;
  const int g = s.Add(kind::kGround, L"GND", 1, 1, 0);
  const int r = s.Add(kind::kResistor, L"R", 12, 2);
  s.Wire(r, 0, g, 0);
  // Link sets only r's side. The ground's terminal 0 still names terminal 0 of the resistor below,
  // as Wire left it, and not terminal 1.
  s.Link(r, 1, g, 0);
  s.DependsOn(r, L"GND1");
  EXPECT_EQ(s[g].RNumCompo, 0);
  EXPECT_EQ(s[g].RBorne[0].LComposant, kind::kResistor);
  EXPECT_EQ(s[g].RBorne[0].LRangCompo, 12);
  EXPECT_EQ(s[g].RBorne[0].LBorne, 0);
  EXPECT_EQ(s[r].RBorne[1].LComposant, kind::kGround);
  EXPECT_EQ(std::wstring(s[r].ADonne[1]), L"GND1");
  EXPECT_EQ(s.Find(L"R12"), r);
  // A lookup compares the whole name, type plus number, so R1 must not match R12 as a prefix.
  EXPECT_EQ(s.Find(L"R1"), -1);
  EXPECT_EQ(s.LastIndex(), 1);
  EXPECT_EQ(HostLength(s.Var()), 2);
}

TEST(Builders, TenUnitTypeNameFillsTheField) {
  Schematic s;
  // Twelve units are given and ten are kept: K and L are dropped, and the number 3 follows the J
  // directly in the name.
  const int i = s.Add(kind::kSource, L"ABCDEFGHIJKL", 3, 2);
  EXPECT_EQ(s[i].RTypCompo[9], L'J');
  EXPECT_EQ(s.Name(i), L"ABCDEFGHIJ3");
}

TEST(Builders, ParamBlockDefaults) {
  ParamBlock p;
  ASSERT_GE(HostLength(p.Var()), 20);
  EXPECT_EQ(HostAt(p.Var(), param::kDisplaySpan), 3.0);
  EXPECT_EQ(HostAt(p.Var(), param::kNewtonMax), 5);
  EXPECT_EQ(HostAt(p.Var(), param::kSubStepMax), 8);
  EXPECT_EQ(HostAt(p.Var(), param::kJournal), 1.0);
  EXPECT_EQ(HostAt(p.Var(), param::kAuto), 0.0);
  EXPECT_EQ(HostAt(p.Var(), param::kSolver), 0.0);
  // Setting an index past the end grows the block to index + 1 elements, here 26.
  p.Set(25, 4.0);
  EXPECT_EQ(HostLength(p.Var()), 26);
}

}  // namespace

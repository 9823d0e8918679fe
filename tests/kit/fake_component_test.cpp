/*
 * Calls the exports of a component DLL directly and checks both what they write for the caller and
 * what they log. A test fills a schematic, scripts the module with the schematic's address, calls
 * an entry found by name, then compares the caller's arrays with the records from Calls. Script
 * has to come before the calls, since it sets the answers they give. The last test loads variants
 * of the DLL that each lack one export.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/bench.h"
#include "engine/peer_entries.h"
#include "module/dyn_array.h"

namespace {

template <class Fn>
Fn Entry(const ComponentModule& m, const char* name) {
  // Nothing checks that Fn fits the export, so the type and the name must be chosen together. The
  // step through void* avoids the warning some compilers give for a cast between unrelated
  // function types. An absent export gives null.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m.Handle(), name)));
}

// The arguments of one InitParCompo call, kept alive together. jnbr goes both ways: it holds the
// first index to write on entry and normally the last index written on return. Tests size pr
// before Init because the module checks its writes against that length.
struct Reduction {
  Schematic schematic;
  ModuleTable table;
  ParamBlock params;
  DynArray<RComposant> pr;
  uint16_t jnbr = 0;
  uint16_t work = 0;

  bool Init(const ComponentModule& m, uint16_t s) {
    return Entry<InitParCompoFn>(m, "InitParCompo")(nullptr, s, &jnbr, schematic.Var(), pr.Var(),
                                                    table.Var(), &work, params.Var(), 12,
                                                    nullptr, false);
  }
};

// Works on a copy, so the caller's script stays as it was and later changes to it do not reach the
// result. Only the address of the array is stored: sch must outlive the module's use of the
// script.
ComponentScript WithSchematic(ComponentScript s, Schematic& sch) {
  s.Data().Schematic = reinterpret_cast<uint64_t>(sch.Var());
  return s;
}

TEST(FakeComponent, DefaultWritesOneRecordFromTheSchematic) {
  ComponentModule& m = LoadedComponentModule();
  ASSERT_TRUE(m.Ok()) << m.Error();
  Reduction r;
  r.schematic.Add(kind::kGround, L"GND", 1, 1, 0);
  const int v = r.schematic.Add(kind::kSource, L"V", 4, 2);
  r.schematic.DependsOn(v, L"R2");
  ASSERT_TRUE(m.Script(WithSchematic(ComponentScript(), r.schematic)));
  r.pr.SetLength(3);
  // Writing starts at this index itself, not after it. One record from index 1 ends at 1 + 1 - 1 =
  // 1, so jnbr comes back with the same value.
  r.jnbr = 1;
  EXPECT_TRUE(r.Init(m, static_cast<uint16_t>(v)));
  EXPECT_EQ(r.jnbr, 1);  // the index of the last element written
  const RComposant& rec = r.pr[1];
  EXPECT_EQ(rec.RComposant, kind::kSource);
  EXPECT_EQ(rec.RangCompo, 4);
  EXPECT_EQ(rec.RNumCompo, 1);
  EXPECT_EQ(rec.RNbBorn, 2);
  EXPECT_EQ(rec.AffiCompo, v);
  // The schematic holds GND1 and V4 but no R2, so the dependency cannot be turned into an index.
  EXPECT_EQ(rec.LienCompo, kUnresolvedLink);
  EXPECT_EQ(rec.RABorn[1], 1);
  const auto calls = m.Calls(kKitInitParCompo);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].s, v);
  EXPECT_EQ(calls[0].JnbrIn, 1);
  EXPECT_EQ(calls[0].NumLg, 12);
  EXPECT_EQ(calls[0].PRLength, 3);
  EXPECT_EQ(calls[0].PR, reinterpret_cast<uint64_t>(r.pr.Var()));
  EXPECT_EQ(calls[0].Fault[0], 0);
}

TEST(FakeComponent, RInCompoAnswersPerKindAndKnowsTheIndex) {
  ComponentModule& m = LoadedComponentModule();
  Reduction r;
  r.schematic.Add(kind::kGround, L"GND", 1, 1, 0);
  r.schematic.Add(kind::kSource, L"V", 1, 2);
  ComponentScript s;
  // Only sources get a rule. The ground below falls back to the default answer of 1, and its call
  // is logged with rule -1.
  s.ForKind(kind::kSource).RInCount = 3;
  ASSERT_TRUE(m.Script(WithSchematic(s, r.schematic)));
  auto rin = Entry<RInCompoFn>(m, "RInCompo");
  EXPECT_EQ(rin(nullptr, &r.schematic[1], r.table.Var(), r.params.Var()), 3);
  EXPECT_EQ(rin(nullptr, &r.schematic[0], r.table.Var(), r.params.Var()), 1);
  const auto calls = m.Calls(kKitRInCompo);
  ASSERT_EQ(calls.size(), 2u);
  // The call passes no index, only the address of the component, so the logged 1 has to be found
  // from that pointer.
  EXPECT_EQ(calls[0].ComponentIndex, 1);
  EXPECT_EQ(calls[0].ComponentKind, kind::kSource);
  EXPECT_EQ(calls[0].Rule, 0);
  EXPECT_EQ(calls[1].Rule, -1);
  EXPECT_EQ(calls[1].PD, reinterpret_cast<uint64_t>(r.table.Var()));
}

TEST(FakeComponent, WritesBeyondPRAreFaultsNotWrites) {
  ComponentModule& m = LoadedComponentModule();
  Reduction r;
  r.schematic.Add(kind::kSource, L"V", 1, 2);
  ComponentScript s;
  s.ForIndex(0).ReducedCount = 3;
  ASSERT_TRUE(m.Script(WithSchematic(s, r.schematic)));
  // Three records from index 0 need indices 0 to 2, but PR has only 0 and 1. The third is logged
  // as a fault instead of written, while jnbr still reports 0 + 3 - 1 = 2.
  r.pr.SetLength(2);
  EXPECT_TRUE(r.Init(m, 0));
  EXPECT_EQ(r.jnbr, 2);
  const auto calls = m.Calls(kKitInitParCompo);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(std::wstring(calls[0].Fault).find(L"beyond PR"), std::wstring::npos);
}

TEST(FakeComponent, ScriptedRecordsResultAndMisbehaviour) {
  ComponentModule& m = LoadedComponentModule();
  Reduction r;
  r.schematic.Add(kind::kResistor, L"R", 1, 2);
  ComponentScript s;
  // This refers into s, so the rule must be complete before WithSchematic copies s below.
  KitComponentRule& rule = s.ForKind(kind::kResistor);
  rule.ReducedCount = 2;
  rule.InitResult = 0;
  rule.JnbrMode = kKitJnbrUnchanged;
  rule.SetWork = 1;
  rule.WorkValue = 55;
  // In the second record only AffiCompo is still filled in by the module; the other fields come
  // from Reduced[1]. The first record keeps the default and takes its kind from the schematic.
  rule.Auto[1] = kKitAutoAffi;
  rule.Reduced[1].RComposant = 4242;
  rule.Reduced[1].RNbBorn = 1;
  rule.Reduced[1].Sens = -3;
  std::memset(rule.Reduced[1].RDonne, 0x5A, 80);
  rule.Reduced[1].RBorne[0].Reserve0[2] = 9;
  ASSERT_TRUE(m.Script(WithSchematic(s, r.schematic)));
  r.pr.SetLength(4);
  r.jnbr = 1;
  EXPECT_FALSE(r.Init(m, 0));
  // Two records were written, at 1 and 2, yet the index stays at 1 because the rule asks for it to
  // be left unchanged.
  EXPECT_EQ(r.jnbr, 1);
  EXPECT_EQ(r.work, 55);
  EXPECT_EQ(r.pr[1].RComposant, kind::kResistor);
  EXPECT_EQ(r.pr[2].RComposant, 4242u);
  EXPECT_EQ(r.pr[2].AffiCompo, 0);
  EXPECT_EQ(r.pr[2].Sens, -3);
  EXPECT_EQ(r.pr[2].RDonne[40], 0x5A);
  EXPECT_EQ(r.pr[2].RBorne[0].Reserve0[2], 9);
}

TEST(FakeComponent, VariantsLackExactlyTheirEntry) {
  const struct {
    const wchar_t* file;
    const char* missing;
  } cases[] = {{L"fake_component_no_rin.dll", "RInCompo"},
               {L"fake_component_no_init.dll", "InitParCompo"},
               {L"fake_component_no_calc.dll", "CalCompo"}};
  const char* all[] = {"RInCompo", "InitParCompo", "CalCompo"};
  for (const auto& c : cases) {
    ComponentModule& m = LoadedComponentModule(c.file);
    ASSERT_TRUE(m.Ok()) << m.Error();
    for (const char* e : all) {
      const bool present = GetProcAddress(m.Handle(), e) != nullptr;
      // Checks both directions: the missing name must not resolve and the other two must, so a
      // variant that lost a further export would fail as well.
      EXPECT_EQ(present, std::strcmp(e, c.missing) != 0) << e;
    }
  }
}

}  // namespace

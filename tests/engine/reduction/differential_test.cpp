// The product's reduction against its literal reference, on thousands of
// random circuits per run. REDUCTION_SEED replays a run, REDUCTION_CIRCUIT
// one circuit of it, REDUCTION_CIRCUITS sets how many.
#include <gtest/gtest.h>

#include <iostream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "host/env_number.h"
#include "host/text.h"
#include "module/module_state.h"
#include "tests/engine/reduction/random_circuit.h"
#include "tests/engine/reduction/reduction_oracle.h"
#include "tests/support/recording_port.h"

namespace {

struct Observed {
  std::string outcome;
  std::wstring s1;
  std::vector<uint8_t> pr;
  int64_t prLength = 0;
  std::vector<int32_t> aiRi;
  TVarDll record{};
  bool ptInter = false;
  bool err = false;
  int safePoints = 0;
  std::vector<StandInCall> calls;
};

using Phase = std::function<PhaseEnd(RunState&, RunPort&)>;

// Both phases work on the variables of the same circuit object, so anything the first call changed
// there would be input to the second.
Observed RunPhase(RandomCircuit& c, const Phase& phase) {
  auto rec = std::make_shared<TVarDll>();
  rec->PA = c.schematic.Var();
  rec->PD = c.table.Var();
  rec->Parms = c.params.Var();
  rec->INbrComposant = c.inbr;
  RunState run(rec);
  RecordingPort port(run);
  port.stopAtSafePoint = c.stopAtSafePoint;
  StandInModule::Get().Install(c.schematic.Var(), c.plan);
  Observed o;
  // An exception is an outcome like the others: the state is read after the catch, so a run that
  // breaks off halfway must still leave the same PR and calls as its reference.
  try {
    switch (phase(run, port)) {
      case PhaseEnd::kGoOn: o.outcome = "go on"; break;
      case PhaseEnd::kWithMessage: o.outcome = "message " + Narrow(run.s1); break;
      case PhaseEnd::kQuietly: o.outcome = "quietly"; break;
    }
  } catch (const RangeError&) {
    o.outcome = "range error";
  } catch (const RunStopped&) {
    o.outcome = "stopped";
  }
  o.s1 = run.s1;
  o.prLength = run.PR.Length();
  const auto* bytes = reinterpret_cast<const uint8_t*>(run.PR.Data());
  o.pr.assign(bytes, bytes + o.prLength * sizeof(RComposant));
  for (int64_t k = 0; k < run.AiRi.Length(); ++k) o.aiRi.push_back(run.AiRi[k]);
  o.record = *rec;
  o.ptInter = run.PtInter;
  o.err = run.Err;
  o.safePoints = port.safePoints;
  o.calls = StandInModule::Get().calls;
  return o;
}

// The first difference, in words; empty when there is none.
std::string Difference(const Observed& a, const Observed& b) {
  std::ostringstream d;
  // The outcome comes first, so later branches need to ask only a's; lengths come before bytes, so
  // the search for k stops inside both vectors.
  if (a.outcome != b.outcome) d << "outcome \"" << a.outcome << "\" vs \"" << b.outcome << "\"";
  else if (a.s1 != b.s1) d << "s1 \"" << Narrow(a.s1) << "\" vs \"" << Narrow(b.s1) << "\"";
  else if (a.prLength != b.prLength) d << "PR length " << a.prLength << " vs " << b.prLength;
  else if (a.pr != b.pr) {
    size_t k = 0;
    while (a.pr[k] == b.pr[k]) ++k;
    d << "PR[" << k / sizeof(RComposant) << "] byte " << k % sizeof(RComposant);
  } else if (a.aiRi != b.aiRi) d << "AiRi";
  else if (a.record.JNbrComposant != b.record.JNbrComposant)
    d << "JNbrComposant " << a.record.JNbrComposant << " vs " << b.record.JNbrComposant;
  // After a range error the run ends quietly: its working integer is nobody's.
  else if (a.record.l != b.record.l && a.outcome != "range error")
    d << "l " << a.record.l << " vs " << b.record.l;
  else if (a.record.Ni != b.record.Ni || a.record.VTa != b.record.VTa ||
           a.record.Dt != b.record.Dt || a.record.ActivJournal != b.record.ActivJournal ||
           a.ptInter != b.ptInter)
    d << "run parameters";
  else if (a.err != b.err) d << "Err";
  else if (a.safePoints != b.safePoints) d << "safe points " << a.safePoints << " vs " << b.safePoints;
  else if (a.calls.size() != b.calls.size()) d << "module calls " << a.calls.size() << " vs " << b.calls.size();
  else {
    for (size_t k = 0; k < a.calls.size(); ++k) {
      const StandInCall &x = a.calls[k], &y = b.calls[k];
      // Addresses such as jnbrPtr are left out: each run has its own record, so they may differ
      // between equal runs.
      if (x.init != y.init || x.s != y.s || x.jnbrIn != y.jnbrIn || x.jnbrOut != y.jnbrOut ||
          x.workIn != y.workIn || x.prLength != y.prLength || x.outside != y.outside) {
        d << "module call " << k;
        break;
      }
    }
  }
  return d.str();
}

// Nothing here releases the libraries, as the circuits use their handles throughout the test. A
// failed load gives null, which the test checks first.
ModuleHandles LoadModules() {
  return {GetModuleHandleW(nullptr), LoadLibraryW(L"fake_component_no_rin.dll"),
          LoadLibraryW(L"fake_component_no_init.dll")};
}

TEST(ReductionDifferential, SameResultsAsTheLiteralScansOnRandomCircuits) {
  const ModuleHandles modules = LoadModules();
  ASSERT_NE(modules.noRInCompo, nullptr);
  ASSERT_NE(modules.noInitParCompo, nullptr);
  module::SetAppWindow(reinterpret_cast<HWND>(0x5150));
  module::SetLangNum(9);

  const uint64_t seed = EnvSeed("REDUCTION_SEED", FreshSeed());
  const uint64_t count = static_cast<uint64_t>(EnvNumber("REDUCTION_CIRCUITS", 8000));
  // One circuit given is run whatever the count, so that it is never passed over.
  const bool single = EnvGiven("REDUCTION_CIRCUIT");
  const uint64_t only = single ? static_cast<uint64_t>(EnvNumber("REDUCTION_CIRCUIT", 0)) : 0;
  // REDUCTION_CIRCUIT=9000 gives the range 9000 to 9001, even with a count of 8000.
  const uint64_t first = single ? only : 0;
  const uint64_t end = single ? only + 1 : count;
  std::cout << end - first << " circuits" << std::endl;

  std::map<std::string, int> outcomes;
  int failures = 0;
  for (uint64_t i = first; i < end && failures < 5; ++i) {
    // The seed is made from the run's seed and i alone, so a circuit comes out the same by itself
    // as in a full run.
    SeededRng rng(SeededRng::CaseSeed(seed, i));
    RandomCircuit c;
    MakeRandomCircuit(rng, modules, &c);
    const Observed fast = RunPhase(c, ReduceCircuit);
    const Observed literal = RunPhase(c, OracleReduceCircuit);
    ++outcomes[fast.outcome];
    const std::string diff = Difference(fast, literal);
    if (!diff.empty()) {
      ++failures;
      ADD_FAILURE() << "REDUCTION_SEED=" << seed << " REDUCTION_CIRCUIT=" << i << ": " << diff;
    }
  }
  int goOn = 0;
  for (const auto& [what, n] : outcomes) {
    std::cout << "  " << n << "  " << what << "\n";
    if (what == "go on") goOn = n;
  }
  if (!single) {
    // With 8000 circuits at least 1601 must go on, since 1600 * 5 is not greater than 8000. A
    // single circuit may rightly end with a message, so it is exempt.
    EXPECT_GT(goOn * 5, static_cast<int>(count)) << "too few circuits reach the links";
  }
}

}  // namespace

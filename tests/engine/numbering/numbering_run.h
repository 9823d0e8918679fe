// One run of node numbering on a fresh run state, and what it left: the
// outcome, s1, TVarDll.l, the branch count and every byte of Gest and PR.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine_phases.h"
#include "tests/support/reduced_circuit.h"

enum class Outcome { kGoOn, kWithMessage, kQuietly, kRangeError };

struct NumberingResult {
  Outcome outcome = Outcome::kGoOn;
  std::wstring s1;
  int32_t l = 0;
  int32_t branches = 0;
  std::vector<TGest> gest;
  std::vector<RComposant> pr;

  // Node entry of pin p of element k.
  uint16_t Node(int k, int p) const { return gest.at(k).Sommet[p]; }
};

// What TVarDll.l holds before the phase (reduction leaves a working value).
inline constexpr int32_t kLBefore = 424242;

using NumberingPhase = std::function<PhaseEnd(RunState&)>;

// The phase under test, through a recording port.
PhaseEnd FastNumbering(RunState& run);

// Builds the run from `circuit` (PR cut or lengthened to `prLength` when it
// is not negative, then `adjust`ed), runs `phase` and collects the result.
NumberingResult RunNumbering(const ReducedCircuit& circuit, const NumberingPhase& phase,
                             int64_t prLength = -1,
                             const std::function<void(RunState&)>& adjust = {});
// The same on `run` as an earlier run left it: its arrays keep their contents
// where the new circuit does not write them.
NumberingResult RunNumberingOn(RunState& run, const ReducedCircuit& circuit,
                               const NumberingPhase& phase, int64_t prLength = -1,
                               const std::function<void(RunState&)>& adjust = {});

// Empty when both left the same; otherwise the first difference.
std::string Difference(const NumberingResult& fast, const NumberingResult& literal);

const char* OutcomeName(Outcome o);

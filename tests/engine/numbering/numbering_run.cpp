/*
 * Runs a numbering phase on a run state filled from a reduced circuit and copies out what it left,
 * so that two phases can be compared. RunNumbering makes a new state and hands it to
 * RunNumberingOn, which can also be given a state that was used before. Difference works on two
 * such copies alone and needs no run state.
 */
#include "tests/engine/numbering/numbering_run.h"

#include <cstring>
#include <sstream>

#include "tests/support/recording_port.h"

PhaseEnd FastNumbering(RunState& run) {
  RecordingPort port(run);
  return NumberNodes(run, port);
}

NumberingResult RunNumbering(const ReducedCircuit& circuit, const NumberingPhase& phase,
                             int64_t prLength, const std::function<void(RunState&)>& adjust) {
  RunState run(ReducedCircuit::NewRecord());
  return RunNumberingOn(run, circuit, phase, prLength, adjust);
}

NumberingResult RunNumberingOn(RunState& run, const ReducedCircuit& circuit,
                               const NumberingPhase& phase, int64_t prLength,
                               const std::function<void(RunState&)>& adjust) {
  circuit.Into(run);
  // Comes after Into, so that the length set here and the changes by adjust apply to the arrays as
  // the circuit filled them.
  if (prLength >= 0) run.PR.SetLength(prLength);
  if (adjust) adjust(run);
  // Set last, so that a phase that never writes l leaves 424242 behind, whatever adjust did.
  run.Var().l = kLBefore;
  NumberingResult r;
  try {
    switch (phase(run)) {
      case PhaseEnd::kGoOn: r.outcome = Outcome::kGoOn; break;
      case PhaseEnd::kWithMessage: r.outcome = Outcome::kWithMessage; break;
      case PhaseEnd::kQuietly: r.outcome = Outcome::kQuietly; break;
    }
  } catch (const RangeError&) {
    // The copies below are still made, so two phases that both throw must also agree on what they
    // had written by then.
    r.outcome = Outcome::kRangeError;
  }
  r.s1 = run.s1;
  r.l = run.Var().l;
  r.branches = run.Branches;
  for (int64_t k = 0; k < run.Gest.Length(); ++k) r.gest.push_back(run.Gest[k]);
  for (int64_t k = 0; k < run.PR.Length(); ++k) r.pr.push_back(run.PR[k]);
  return r;
}

// The differential test builds its count keys from these names and looks up "go on", "range error"
// and the prefix "message", so they must change together.
const char* OutcomeName(Outcome o) {
  switch (o) {
    case Outcome::kGoOn: return "go on";
    case Outcome::kWithMessage: return "message";
    case Outcome::kQuietly: return "quiet";
    case Outcome::kRangeError: return "range error";
  }
  return "?";
}

std::string Difference(const NumberingResult& a, const NumberingResult& b) {
  std::ostringstream d;
  if (a.outcome != b.outcome) {
    d << "outcome " << OutcomeName(a.outcome) << " vs " << OutcomeName(b.outcome);
  } else if (a.s1 != b.s1) {
    d << "s1 differs";
  } else if (a.l != b.l) {
    d << "l " << a.l << " vs " << b.l;
  } else if (a.branches != b.branches) {
    d << "branches " << a.branches << " vs " << b.branches;
  } else if (a.gest.size() != b.gest.size()) {
    d << "Gest length " << a.gest.size() << " vs " << b.gest.size();
  } else if (a.pr.size() != b.pr.size()) {
    d << "PR length " << a.pr.size() << " vs " << b.pr.size();
  } else {
    for (size_t k = 0; k < a.gest.size(); ++k) {
      // Every byte of the element counts, so the fields printed may look equal although the
      // elements differ.
      if (std::memcmp(&a.gest[k], &b.gest[k], sizeof(TGest)) != 0) {
        d << "Gest[" << k << "]: Circuit " << a.gest[k].Circuit << "/" << b.gest[k].Circuit
          << " Sommet " << a.Node(k, 0) << "," << a.Node(k, 1) << " / " << b.Node(k, 0) << ","
          << b.Node(k, 1) << " ZeroPot " << a.gest[k].ZeroPot << "/" << b.gest[k].ZeroPot;
        return d.str();
      }
    }
    for (size_t k = 0; k < a.pr.size(); ++k) {
      // Equal Indice values in the text mean that the difference lies in another field, such as a
      // reserved byte of a pin.
      if (std::memcmp(&a.pr[k], &b.pr[k], sizeof(RComposant)) != 0) {
        d << "PR[" << k << "]: Indice " << a.pr[k].Indice << " vs " << b.pr[k].Indice;
        return d.str();
      }
    }
  }
  return d.str();
}

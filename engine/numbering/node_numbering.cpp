// Connectivity and node numbering: the circuit of the thermometer, its
// checks, its nodes with the ground as node 0, and its branches.
#include <cstring>
#include <string>
#include <utility>

#include "engine/engine_phases.h"
#include "engine/numbering/node_drops.h"
#include "engine/numbering/numbering_walks.h"
#include "module/texts.h"

namespace {

constexpr uint16_t kTextUnknownDependent = 2;
constexpr uint16_t kTextNoGround = 4;
constexpr uint16_t kTextIncorrectTop = 5;

// Sommet and Indice are 16-bit: beyond these the records cannot hold the
// circuit, and the run says so instead of failing a range check.
constexpr int32_t kHighestNode = 65535;
constexpr int32_t kHighestBranch = 32767;
constexpr wchar_t kTooManyNodes[] = L"Too many nodes: node numbers end at 65535";
constexpr wchar_t kTooManyBranches[] = L"Too many branches: branch numbers end at 32767";

// Every element as a fresh array has it, its pins not numbered yet.
void ClearGest(RunState& run, int32_t last) {
  // Growth zeroes what it adds: only what was there before needs clearing.
  const int64_t old = run.Gest.Length();
  run.Gest.SetLength(int64_t{last} + 1);
  for (int32_t i = 0; i <= last; ++i) {
    TGest& g = run.Gest[i];
    if (i < old) std::memset(static_cast<void*>(&g), 0, sizeof g);
    g.ZeroPot = true;
    const RComposant& r = run.PR[i];
    if (r.RNbBorn > kReducedPins) throw RangeError("reduced component with more than two pins");
    for (int p = 0; p < r.RNbBorn; ++p) g.Sommet[p] = kUnnumbered;
  }
}

// Node 0 from every ground point of the circuit. The check of dependent
// links runs in the same pass, so the grounds before the first unresolved
// one are numbered when it ends the run.
PhaseEnd NumberGrounds(NumberingWalks& walks, int32_t last) {
  RunState& run = walks.run;
  int32_t grounds = 0;
  for (int32_t i = 0; i <= last; ++i) {
    if (!walks.InCircuit(i)) continue;
    if (walks.index.IsUnresolved(i)) return EndWithMessage(run, LoadText(kTextUnknownDependent));
    if (walks.index.IsGroundPoint(i)) {
      PropageSommet(walks, i, 0, 0);
      ++grounds;
    }
  }
  if (grounds == 0) return EndWithMessage(run, LoadText(kTextNoGround));
  return PhaseEnd::kGoOn;
}

// Nodes 1, 2, 3 ... in the order of their first pin not numbered yet.
PhaseEnd NumberOtherNodes(NumberingWalks& walks, int32_t last) {
  RunState& run = walks.run;
  TVarDll& var = run.Var();
  var.l = 0;
  for (int32_t i = 0; i <= last; ++i) {
    if (!walks.InCircuit(i)) continue;
    for (int p = 0; p < walks.index.Pins(i); ++p) {
      if (walks.IsNumbered(i, p)) continue;
      if (var.l >= kHighestNode) return EndWithMessage(run, kTooManyNodes);
      ++var.l;
      PropageSommet(walks, i, p, static_cast<uint16_t>(var.l));
    }
  }
  return PhaseEnd::kGoOn;
}

// Checks that every pin of the circuit is linked (ground points aside) and
// numbers the branches in index order; `lastBranch` is the highest number.
// Tells `drops` what each component of the circuit is.
PhaseEnd NumberBranches(NumberingWalks& walks, int32_t last, int32_t& lastBranch,
                        NodeDrops& drops) {
  RunState& run = walks.run;
  lastBranch = -1;
  for (int32_t i = 0; i <= last; ++i) {
    TGest& g = run.Gest[i];
    RComposant& r = run.PR[i];
    g.ZeroPot = true;
    r.Indice = kNotBranch;
    if (g.Circuit != 1) continue;
    if (!walks.index.IsGroundPoint(i)) {
      for (int p = 0; p < r.RNbBorn; ++p) {
        if (r.RBorne[p].LComposant == 0) return EndWithMessage(run, LoadText(kTextIncorrectTop));
      }
    }
    if (g.Sommet[0] != g.Sommet[1]) {
      if (lastBranch >= kHighestBranch) return EndWithMessage(run, kTooManyBranches);
      g.ZeroPot = false;
      r.Indice = static_cast<int16_t>(++lastBranch);
      drops.Branch(g);
    } else {
      drops.NoBranch(g);
    }
  }
  return PhaseEnd::kGoOn;
}

}  // namespace

PhaseEnd NumberNodes(RunState& run, RunPort&) {
  const int32_t last = run.Var().JNbrComposant;
  ClearGest(run, last);

  NumberingWalks walks(run, last);
  MarqueCircuit(walks, run.AiRi[run.Var().IPosDroit]);

  PhaseEnd end = NumberGrounds(walks, last);
  if (end == PhaseEnd::kGoOn) end = NumberOtherNodes(walks, last);
  if (end != PhaseEnd::kGoOn) return end;

  int32_t lastBranch = -1;
  NodeDrops drops(run.Var().l);
  end = NumberBranches(walks, last, lastBranch, drops);
  if (end != PhaseEnd::kGoOn) return end;

  drops.Apply(run, last);
  run.Branches = lastBranch + 1;
  return PhaseEnd::kGoOn;
}

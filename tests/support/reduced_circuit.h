// The reduced arrays of a run written by hand, as circuit reduction would
// leave them: PR, AiRi, JNbrComposant, INbrComposant and IPosDroit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

#include "module/engine_records.h"
#include "engine/run_state.h"

inline constexpr uint32_t kTestKind = 0x00C0FFEE;  // any kind that is not the ground

class ReducedCircuit {
 public:
  // A reduced component of schematic component `affi`; returns its index.
  int Add(uint32_t kind, uint16_t rank, uint16_t pins, int32_t affi, uint16_t number = 1) {
    RComposant r{};
    r.RComposant = kind;
    r.RNumCompo = number;
    r.AffiCompo = affi;
    r.RangCompo = rank;
    r.RNbBorn = pins;
    r.RABorn[0] = 0;
    r.RABorn[1] = 1;
    r.Indice = kNotBranch;
    parts.push_back(r);
    return static_cast<int>(parts.size()) - 1;
  }
  // A one-pin ground point.
  int Ground(int32_t affi, uint16_t rank = 1) { return Add(kGroundKind, rank, 1, affi, 0); }

  // Pin p of i names pin q of j, by j's kind and rank.
  void Link(int i, int p, int j, int q) {
    LinkTo(i, p, parts.at(j).RComposant, parts.at(j).RangCompo, static_cast<uint8_t>(q));
  }
  void LinkTo(int i, int p, uint32_t kind, uint16_t rank, uint8_t pin) {
    TBorne& b = parts.at(i).RBorne[p];
    b.LComposant = kind;
    b.LRangCompo = rank;
    b.LBorne = pin;
  }
  // Both pins name each other.
  void Wire(int i, int p, int j, int q) {
    Link(i, p, j, q);
    Link(j, q, i, p);
  }

  // Fills the run's arrays; AiRi[s] is the first element with AffiCompo s.
  void Into(RunState& run) const {
    if (parts.empty() || parts.size() > 65536) throw std::length_error("reduced circuit size");
    int32_t highest = 0;
    for (const RComposant& r : parts) highest = std::max(highest, r.AffiCompo);
    run.PR.SetLength(static_cast<int64_t>(parts.size()));
    for (size_t k = 0; k < parts.size(); ++k) run.PR[k] = parts[k];
    run.AiRi.SetLength(int64_t{highest} + 1);
    for (size_t k = parts.size(); k-- > 0;) {
      if (parts[k].AffiCompo >= 0) run.AiRi[parts[k].AffiCompo] = static_cast<int32_t>(k);
    }
    TVarDll& v = run.Var();
    v.JNbrComposant = static_cast<uint16_t>(parts.size() - 1);
    v.INbrComposant = static_cast<uint16_t>(highest);
    v.IPosDroit = static_cast<uint16_t>(thermometer);
  }

  static SharedVarDll NewRecord() { return std::make_shared<TVarDll>(); }

  std::vector<RComposant> parts;
  int32_t thermometer = 0;  // schematic index of the thermometer's component
};

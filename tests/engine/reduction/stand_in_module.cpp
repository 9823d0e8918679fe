/*
 * Acts as a component module whose answers come from a plan for each schematic component. The
 * exports pass their arguments to the single StandInModule, where RIn gives the planned element
 * count and Init writes the planned elements into PR and leaves JNbrComposant as the plan says. A
 * component without a plan gets one element from ElementFor. Calls are logged while logCalls is
 * set. Install must come before Plan, which reads the schematic it supplies, and it drops earlier
 * plans and calls.
 */
#include "tests/engine/reduction/stand_in_module.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#include "engine/peer_entries.h"
#include "module/dyn_array_header.h"

#define STAND_IN_EXPORT extern "C" __declspec(dllexport)

STAND_IN_EXPORT int32_t RInCompo(HWND app, AComposant* component, PTabd PD, PPTp Parms) {
  return StandInModule::Get().RIn(app, component, PD, Parms);
}

// Unlike a real module's export, this one lets an exception out when the plan
// asks for it: the test of a module that raises relies on it (one runtime).
STAND_IN_EXPORT bool InitParCompo(HWND app, uint16_t s, uint16_t* JNbrComposant, PPTa PA,
                                  PPTr PR, PTabd PD, uint16_t* work, PPTp Parms,
                                  uint16_t NumLg, void* reserved, bool flag) {
  return StandInModule::Get().Init(app, s, JNbrComposant, PA, PR, PD, work, Parms, NumLg,
                                   reserved, flag);
}

// The engine side finds the exports by name and casts the address, which no compiler checks; these
// two lines fail the build if a signature drifts from the type used for the call.
static_assert(std::is_same_v<decltype(&RInCompo), RInCompoFn>);
static_assert(std::is_same_v<decltype(&InitParCompo), InitParCompoFn>);

RComposant ElementFor(const AComposant& c, int32_t s) {
  RComposant e{};
  e.RComposant = c.RComposant;
  e.RNumCompo = c.RNumCompo;
  e.AffiCompo = s;
  e.LienCompo = c.ADonne[1][0] != 0 ? kUnresolvedLink : kNoLink;
  e.RangCompo = c.RangCompo;
  // A component of 3 pins still gives an element of 2, so its pin 2 has no element here.
  e.RNbBorn = std::min<uint16_t>(c.RNbBorn, kReducedPins);
  e.RABorn[0] = 0;
  e.RABorn[1] = 1;
  e.Indice = kNotBranch;
  return e;
}

StandInModule& StandInModule::Get() {
  static StandInModule m;
  return m;
}

void StandInModule::Install(PPTa schematic, std::vector<StandInComponent> plan) {
  // Keeps the address of the array variable, not of the array, and reads through it at each use,
  // so a schematic that has moved since is still found.
  schematic_ = schematic;
  plan_.assign(plan.size(), std::nullopt);
  for (size_t k = 0; k < plan.size(); ++k) plan_[k] = std::move(plan[k]);
  calls.clear();
}

StandInComponent& StandInModule::Plan(int32_t s) {
  // Growing plan_ can move its entries, so a reference from an earlier call must not be used after
  // a call for a higher s. s must be a valid schematic index.
  if (s >= static_cast<int32_t>(plan_.size())) plan_.resize(static_cast<size_t>(s) + 1);
  auto& p = plan_[static_cast<size_t>(s)];
  if (!p) {
    p.emplace();
    p->elements.push_back(ElementFor((*schematic_)[s], s));
  }
  return *p;
}

const StandInComponent* StandInModule::Find(int32_t s) const {
  if (s < 0 || s >= static_cast<int32_t>(plan_.size()) || !plan_[s]) return nullptr;
  return &*plan_[s];
}

int32_t StandInModule::IndexOf(const AComposant* component) const {
  const AComposant* base = schematic_ ? *schematic_ : nullptr;
  // An address outside the array gives -1, for which Find has no plan and RIn answers 1.
  if (!base || component < base || component >= base + DynLength(base)) return -1;
  return static_cast<int32_t>(component - base);
}

int32_t StandInModule::RIn(HWND app, AComposant* component, PTabd PD, PPTp Parms) {
  const int32_t s = IndexOf(component);
  const StandInComponent* plan = Find(s);
  if (logCalls) {
    StandInCall c;
    c.s = s;
    c.app = app;
    c.component = component;
    c.PD = PD;
    c.Parms = Parms;
    calls.push_back(c);
  }
  return plan ? plan->rin : 1;
}

void StandInModule::Log(StandInCall c, HWND app, PTabd PD, PPTp Parms, uint16_t* JNbrComposant,
                        PPTa PA, PPTr PR, uint16_t* work, uint16_t NumLg, void* reserved,
                        bool flag) {
  c.app = app;
  c.PD = PD;
  c.Parms = Parms;
  c.jnbrPtr = JNbrComposant;
  c.PA = PA;
  c.PR = PR;
  c.workPtr = work;
  c.numLg = NumLg;
  c.reserved = reserved;
  c.flag = flag;
  calls.push_back(c);
}

bool StandInModule::Init(HWND app, uint16_t s, uint16_t* JNbrComposant, PPTa PA, PPTr PR,
                         PTabd PD, uint16_t* work, PPTp Parms, uint16_t NumLg, void* reserved,
                         bool flag) {
  StandInCall c;
  c.init = true;
  c.s = s;
  // The inputs are copied first, since JNbrComposant and work are changed in place below.
  c.jnbrIn = *JNbrComposant;
  c.workIn = *work;
  c.prLength = DynLength(*PR);
  const StandInComponent* plan = Find(s);
  // Byte for byte, padding included: the engine must carry every byte.
  auto put = [&](int64_t at, const RComposant& e) {
    // With a PR length of 3 and jnbrIn 2, the second of two elements would land at index 3 and is
    // only counted.
    if (at < c.prLength) std::memcpy(&(*PR)[at], &e, sizeof e);
    else ++c.outside;
  };
  if (!plan) {  // one element made from the schematic, JNbrComposant left on it
    if (s < DynLength(*PA)) put(c.jnbrIn, ElementFor((*PA)[s], s));
    c.jnbrOut = c.jnbrIn;
    if (logCalls) Log(c, app, PD, Parms, JNbrComposant, PA, PR, work, NumLg, reserved, flag);
    return true;
  }
  const int64_t n = static_cast<int64_t>(plan->elements.size());
  for (int64_t k = 0; k < n; ++k) put(c.jnbrIn + k, plan->elements[static_cast<size_t>(k)]);
  for (size_t k = 0; k < plan->pastLength.size(); ++k) {
    std::memcpy(*PR + c.prLength + static_cast<int64_t>(k), &plan->pastLength[k],
                sizeof(RComposant));
  }
  // From jnbrIn 4, three elements leave 6. An empty plan leaves 4, as one element would, so the
  // caller still moves on by one.
  const uint16_t last = static_cast<uint16_t>(c.jnbrIn + (n > 0 ? n - 1 : 0));
  switch (plan->jnbr) {
    case StandInComponent::Jnbr::kLast: *JNbrComposant = last; break;
    case StandInComponent::Jnbr::kUnchanged: break;
    case StandInComponent::Jnbr::kOneTooFar: *JNbrComposant = static_cast<uint16_t>(last + 1); break;
    case StandInComponent::Jnbr::kSet: *JNbrComposant = plan->jnbrValue; break;
  }
  if (plan->work) *work = *plan->work;
  c.jnbrOut = *JNbrComposant;
  // Logged before the throw, so that a call that raises is still found in calls.
  if (logCalls) Log(c, app, PD, Parms, JNbrComposant, PA, PR, work, NumLg, reserved, flag);
  if (plan->raises) throw std::runtime_error("module failed inside");
  return plan->initResult;
}

// Dependent links: a controlled component names, in its text 1, the
// component that controls it; the link becomes the distance in PR from the
// controlled element to the controlling component's first element.
#include "engine/reduction/dependent_name.h"
#include "engine/reduction/reduction_steps.h"
#include "module/host_array.h"
#include "module/module_name.h"

namespace {
constexpr int kDependsOnText = 1;  // ADonne text that names the controlling component
}  // namespace

DependentNames ReadDependentNames(RunState& run, ReductionScratch& scratch) {
  TVarDll& v = run.Var();
  DependentNames names;
  const int32_t last = v.JNbrComposant;
  for (int32_t i = 0; i <= last; ++i) {
    if (run.PR[i].LienCompo != kUnresolvedLink) continue;
    const int32_t s = run.PR[i].AffiCompo;
    if (s < 0 || s >= HostLength(v.PA)) {
      names.unreadableAt = i;
      break;
    }
    run.s1 = FixedText(HostAt(v.PA, s).ADonne[kDependsOnText], kComponentTextUnits);
    v.l = static_cast<int32_t>(run.s1.size());

    const DependentName name = SplitDependentName(run.s1);
    // Left unresolved, as a name that finds nothing: numbering reports it
    // when the component belongs to the measured circuit.
    if (name.form == DependentName::Form::kUnreadable) continue;
    // A name that is not split compares against the number left from before.
    if (name.form == DependentName::Form::kSplit) scratch.work = name.number;
    run.s1.resize(name.type.size());

    TwoPinKey key;
    if (!MakeTwoPinKey(run.s1, scratch.work, &key)) continue;  // longer than any type name
    names.asking.push_back({i, s});
    names.keys.push_back(key);
  }
  return names;
}

void ResolveDependentLinks(RunState& run, const DependentNames& names,
                           const SchematicIndex& index) {
  for (size_t q = 0; q < names.asking.size(); ++q) {
    const auto [i, s] = names.asking[q];
    const int32_t k = index.LastOtherThan(names.keys[q], s);
    if (k >= 0) run.PR[i].LienCompo = run.AiRi[k] - i;
  }
  // Resolving them one by one stops at the text of a component that the
  // schematic does not have: the names before it are resolved, then the run ends.
  if (names.unreadableAt >= 0) throw RangeError("dependent component beyond the schematic");
}

// Dependent links: a controlled component names, in its text 1, the
// component that controls it; the link becomes the distance in PR from the
// controlled element to the controlling component's first element.
#include <optional>

#include "engine/reduction/dependent_name.h"
#include "engine/reduction/reduction_steps.h"
#include "engine/reduction/schematic_index.h"
#include "module/host_array.h"
#include "module/module_name.h"

namespace {
constexpr int kDependsOnText = 1;  // ADonne text that names the controlling component
}  // namespace

void ResolveDependentLinks(RunState& run, ReductionScratch& scratch) {
  TVarDll& v = run.Var();
  std::optional<TwoPinIndex> twoPins;
  const int32_t last = v.JNbrComposant;
  for (int32_t i = 0; i <= last; ++i) {
    if (run.PR[i].LienCompo != kUnresolvedLink) continue;
    const int32_t s = run.PR[i].AffiCompo;
    run.s1 = FixedText(HostAt(v.PA, s).ADonne[kDependsOnText], kComponentTextUnits);
    v.l = static_cast<int32_t>(run.s1.size());

    const DependentName name = SplitDependentName(run.s1);
    // Left unresolved, as a name that finds nothing: numbering reports it
    // when the component belongs to the measured circuit.
    if (name.form == DependentName::Form::kUnreadable) continue;
    // A name that is not split compares against the number left from before.
    if (name.form == DependentName::Form::kSplit) scratch.work = name.number;
    run.s1.resize(name.type.size());

    if (!twoPins) twoPins.emplace(v.PA, v.INbrComposant);
    const int32_t k = twoPins->LastOtherThan(run.s1, scratch.work, s);
    if (k >= 0) run.PR[i].LienCompo = run.AiRi[k] - i;
  }
}

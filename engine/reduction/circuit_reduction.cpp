// Circuit reduction, the first phase of a run: the schematic turned into
// reduced components by the components' own modules, then linked.
#include "engine/engine_phases.h"
#include "engine/reduction/reduction_steps.h"
#include "module/texts.h"

namespace {
constexpr uint16_t kTextTooFewComponents = 1;
}  // namespace

PhaseEnd ReduceCircuit(RunState& run, RunPort& port) {
  TVarDll& v = run.Var();
  ReductionScratch scratch;
  v.JNbrComposant = 0;
  ReadStartParameters(run);
  run.AiRi.SetLength(int64_t{v.INbrComposant} + 1);

  if (ReduceComponents(run, port, scratch) != PhaseEnd::kGoOn) return PhaseEnd::kWithMessage;

  // Two elements pass, whatever the text says.
  if (v.JNbrComposant < 2) return EndWithMessage(run, LoadText(kTextTooFewComponents));
  run.PR.GrowTo(v.JNbrComposant);  // the storage stays where the modules wrote
  v.JNbrComposant = static_cast<uint16_t>(v.JNbrComposant - 1);

  const DependentNames names = ReadDependentNames(run, scratch);
  // Over the whole schematic, once every module has been called.
  const SchematicIndex index(v.PA, v.INbrComposant, names.keys);
  ResolveDependentLinks(run, names, index);
  return CopyPinLinks(run, index);
}

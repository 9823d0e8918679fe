// One FuncCompo pass over the branches of an accepted sub-step: the kernel
// computes each branch's component, which may leave a message text in Ano.
#include <cstring>
#include <string>

#include "engine/loop/ano_buffer.h"
#include "engine/loop/kernel_lock.h"
#include "engine/loop/loop_steps.h"
#include "module/texts.h"

namespace time_loop {
namespace {

constexpr uint16_t kTextCalCompoError = 106;
constexpr uint16_t kTextOkError = 107;

// What the component's status asks of branch b; false for an unknown status.
bool ApplyOk(RunState& run, int32_t b) {
  switch (run.Ok) {
    case 1: run.Ai[b] = run.TV[b]; return true;
    case 2: run.TP[b] = run.Ai[b]; return true;
    case 3: run.TP[b] = run.TV[b]; return true;
    case 4: return true;
    default: return false;
  }
}

}  // namespace

PhaseEnd FuncCompoPass(RunState& run, RunPort& port, uint16_t op, FuncCompoFn funcCompo) {
  const int32_t last = run.Var().JNbrComposant;
  int32_t b = 0;
  for (int32_t c = 0; c <= last; ++c) {
    if (run.Gest[c].ZeroPot) continue;
    run.TypOp = op;
    port.SafePoint();
    {
      AnoBuffer ano;
      {
        KernelLock lock(run.hMutex);
        if (!lock.Held()) return LockFailed(run, port);
        // The kernel may change the copy's own fields; only the arrays it
        // references are shared with the run.
        TBlockPar copy;
        std::memcpy(&copy, &run.BlkPar, sizeof copy);
        run.Err = funcCompo(&copy, run.TypOp, c, run.Ai.Var(), &run.iq, b, true, ano.Units(),
                            kAnoUnits, &run.Ok);
      }
      run.s2 = ano.Text();
      port.EcritMessages();
    }
    if (run.Err) {
      run.s1 = LoadText(kTextCalCompoError) + std::to_wstring(run.TypOp) + L"-" +
               std::to_wstring(run.PR[c].RComposant);
      return PhaseEnd::kWithMessage;
    }
    if (!ApplyOk(run, b)) {
      run.s1 = LoadText(kTextOkError) + std::to_wstring(run.Ok);
      return PhaseEnd::kWithMessage;
    }
    ++b;
  }
  return PhaseEnd::kGoOn;
}

}  // namespace time_loop

#include "run/cal_mesure.h"

#include "engine/engine_phases.h"

std::shared_ptr<RunControl> TCalMesure::Create(SharedVarDll record, HWND window,
                                               std::shared_ptr<RunControl> previous,
                                               Body body) {
  auto* run = new TCalMesure(std::move(record), window, std::move(previous), std::move(body));
  std::shared_ptr<RunControl> control = run->Control();
  run->Start();
  return control;
}

TCalMesure::TCalMesure(SharedVarDll record, HWND window, std::shared_ptr<RunControl> previous,
                       Body body)
    : RunState(std::move(record)),
      Hwdle(window),
      previous_(std::move(previous)),
      body_(std::move(body)) {
  SetFreeOnTerminate(true);
  SetPriority(THREAD_PRIORITY_NORMAL);
}

void TCalMesure::Execute() {
  try {
    // A stopped run may still be finishing its step on the same record.
    if (previous_) {
      while (!previous_->WaitEnded(20)) {
        if (Terminated()) return;
      }
      previous_.reset();
    }
    if (body_) {
      body_(*this);
      return;
    }
    for (auto* phase : {ReduceCircuit, NumberNodes, SetUpSolver, RunTimeLoop}) {
      const PhaseEnd end = phase(*this, *this);
      if (end == PhaseEnd::kWithMessage) FinMesure();
      if (end != PhaseEnd::kGoOn) return;
    }
  } catch (const RunStopped&) {
    // Power off seen at a safe point: the window has already shown the end.
  }
}

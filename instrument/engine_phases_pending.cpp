// Phases not built yet: a run passes through them and ends quietly.
#include "instrument/engine_phases.h"

bool ReduceCircuit(TCalMesure&) { return true; }
bool NumberNodes(TCalMesure&) { return true; }
bool SetUpSolver(TCalMesure&) { return true; }
void RunTimeLoop(TCalMesure&) {}

// The four phases of a run, in the order Execute performs them. Each returns
// false when it has ended the run (with FinMesure or quietly).
#pragma once

class TCalMesure;

bool ReduceCircuit(TCalMesure& run);
bool NumberNodes(TCalMesure& run);
bool SetUpSolver(TCalMesure& run);
void RunTimeLoop(TCalMesure& run);

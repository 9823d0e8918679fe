// A generated netlist of many self-heating resistors through Pradelin.dll,
// with the reference kernel's ledger of that run: per display step, the
// kernel's own time beside everything else the run took (the thermometer's
// work: its FuncCompo calls under the lock, its display send, its saves).
#pragma once

#include <string>
#include <vector>

#include "sim/netlist/netlist_run.h"
#include "sim/kernel/ledger.h"

struct ScaleRun {
  bool ended = false;
  std::wstring message;
  std::string report;
  std::vector<NetReading> readings;
  std::vector<ref::LedgerEntry> ledger;  // one per sub-step of the run
  int components = 0;  // the netlist's elements and the thermometer

  // Averages over the display steps after the first (the first also builds
  // the run's system): seconds per display step.
  double WallPerStep() const;
  double KernelPerStep() const;
  double ThermometerPerStep() const { return WallPerStep() - KernelPerStep(); }
  double NewtonPerCall() const;
  double FactorisationsPerStep() const;
  double InternalStepsPerStep() const;
};

// Runs the netlist at `path` (a Windows path) through the DLL.
ScaleRun RunThroughTheDll(const std::wstring& path, int timeoutMs);

#ifdef PRADELIN_SCALE_DIR
// What the scale oracle wrote: the netlists and ngspice's output on them.
inline std::string ScaleFile(const std::string& name) {
  return std::string(PRADELIN_SCALE_DIR) + "/" + name;
}
#endif

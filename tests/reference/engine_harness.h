// The engine's side of the reference kernel, in-process: the host's arrays
// from a netlist, the reduction through the reference modules, nodes and
// branches, the solver arrays and block exactly as the engine sizes and
// fills them, and the Newton way of the time loop, call for call. Nodes come
// from the netlist's node names rather than from pin links: what is tested
// here is the kernel and the components, not the numbering.
#pragma once

#include <windows.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "host/module_table.h"
#include "host/param_block.h"
#include "host/schematic.h"
#include "sim/netlist/netlist.h"
#include "sim/netlist/netlist_circuit.h"
#include "module/engine_records.h"
#include "module/dyn_array.h"

struct HarnessReading {
  double time = 0;
  double celsius = 0;                // the first thermometer
  std::vector<double> thermometers;  // every thermometer, in netlist order
  // The kernel's error estimate of each thermometer's element (K), -1 where
  // it tells none.
  std::vector<double> errors;
};

class EngineHarness {
 public:
  // The modules are the reference ones, or those whose files carry this
  // prefix before the same names (a previous scheme kept for benchmarks).
  explicit EngineHarness(const Netlist& net, const std::wstring& modulePrefix = L"");

  // Reduction, numbering and set-up; false with `error` set.
  bool Prepare();
  // The set-up of a next run on the arrays of the last one (the engine's
  // next start of the same schematic): the present `params`, the run's
  // fields and vectors from their start.
  bool PrepareNextRun();
  // Newton with a step of 0 (the operating point) until it converges.
  bool OperatingPoint(int maxCalls = 100);
  // The Newton way of the time loop up to `endTime`: one reading per display
  // step, the probe's message pieces of the last sub-steps in `pieces`.
  bool Run(double endTime, std::vector<HarnessReading>* readings,
           std::vector<std::wstring>* pieces = nullptr);
  // One linear step, as the loop's linear way makes it.
  bool LinearStep();

  double NodeVoltage(const std::string& node) const;
  double Voltage(const std::string& element) const;
  double Current(const std::string& element) const;
  std::vector<std::string> Nodes() const;  // ground excluded

  // The block as the last call left it, filled for a call at the present step.
  TBlockPar& FilledBlock() {
    FillBlock();
    return blk_;
  }
  HMODULE KernelModule() const { return kernel_; }
  int Branches() const { return branches_; }

  std::string error;
  int newtonCalls = 0;
  int refinements = 0;
  double kernelSeconds = 0;  // inside Newton and FuncCompo, lock waits excluded
  ParamBlock params;

 private:
  bool Fail(const std::string& why);
  bool SetUp();
  int BranchOf(const std::string& element) const;
  void FillBlock();
  bool Pass(uint16_t op, bool last, std::vector<std::wstring>* pieces);
  void Save();
  void Restore();
  template <class Fn>
  Fn Kernel(const char* name) const {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel_, name)));
  }

  Netlist net_;
  std::wstring prefix_;
  ModuleTable table_;
  Schematic schematic_;
  NetCircuit circuit_;
  HMODULE kernel_ = nullptr;
  std::vector<std::array<std::string, 2>> pinNodes_;  // per schematic index
  std::map<std::string, int> nodeNumber_;

  DynArray<RComposant> pr_;
  DynArray<int32_t> aiRi_;
  DynArray<TGest> gest_;
  DynMatrix ta_, tc_;
  DynArray<TCalCompo> tadr_;
  DynArray<double> tv_, tvj_, av_, avj_, tx_, tvp_, ai_, tp2_, vtp2_, tp_, vtp_;
  TBlockPar blk_{};
  HANDLE mutex_ = nullptr;
  bool termine_ = false;
  int branches_ = 0;
  int l_ = 0;
  uint16_t jn_ = 0;
  // The instance record's run fields.
  double dt_ = 0, dxt_ = 0, dxt2_ = 0, t_ = 0, vta_ = 0;
  int32_t ib_ = 1;
};

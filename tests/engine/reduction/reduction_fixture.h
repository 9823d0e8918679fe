// Circuit reduction run in-process on the kit's host arrays, with the test
// executable itself as the component module of every kind it is asked to
// serve.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string_view>

#include "host/kinds.h"
#include "host/module_table.h"
#include "host/param_block.h"
#include "host/schematic.h"
#include "engine/engine_phases.h"
#include "module/module_state.h"
#include "tests/engine/reduction/stand_in_module.h"
#include "tests/support/recording_port.h"

class ReductionFixture : public ::testing::Test {
 public:  // the case tables arrange the fixture through lambdas
  static inline const HWND kApp = reinterpret_cast<HWND>(0x4711);

  void SetUp() override {
    module::SetAppWindow(kApp);
    module::SetLangNum(9);
    Module().Install(schematic.Var(), {});
  }

  static StandInModule& Module() { return StandInModule::Get(); }

  int Part(uint32_t kind, std::wstring_view type, uint16_t rank, uint16_t pins) {
    return schematic.Add(kind, type, rank, pins);
  }
  // The stand-in serves `kind`.
  void Serve(uint32_t kind) { table.Add(L"reduction_cases.exe", Module().Handle(), kind); }
  // What the stand-in does for schematic component s (made from the part
  // as it is now: add parts and their names first).
  StandInComponent& Plan(int s) { return Module().Plan(s); }

  PhaseEnd Reduce() {
    record = std::make_shared<TVarDll>();
    record->PA = schematic.Var();
    record->PD = table.Var();
    record->Parms = params.Var();
    record->INbrComposant = inbr >= 0 ? static_cast<uint16_t>(inbr) : schematic.LastIndex();
    run = std::make_unique<RunState>(record);
    port = std::make_unique<RecordingPort>(*run);
    port->stopAtSafePoint = stopAtSafePoint;
    return ReduceCircuit(*run, *port);
  }

  RComposant& PR(int64_t i) { return run->PR[i]; }
  std::vector<StandInCall> InitCalls() const {
    std::vector<StandInCall> r;
    for (const StandInCall& c : Module().calls)
      if (c.init) r.push_back(c);
    return r;
  }

  Schematic schematic;
  ModuleTable table;
  ParamBlock params;
  int inbr = -1;  // INbrComposant; the schematic's last index unless set
  int stopAtSafePoint = -1;
  SharedVarDll record;
  std::unique_ptr<RunState> run;
  std::unique_ptr<RecordingPort> port;
};

// A run as node numbering leaves it, for solver set-up in-process: the
// reduced components with their Gest entries and branch numbers, the module
// table, the instance record, a recording port and a stand-in kernel.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/bench.h"
#include "host/kernel_module.h"
#include "host/module_table.h"
#include "host/text.h"
#include "engine/engine_phases.h"
#include "module/module_state.h"
#include "tests/support/recording_port.h"

// The test executable's own CalCompo (setup_fixture.cpp), so that its module
// handle can stand in a table entry.
TCalCompo OwnCalCompo();

// One reduced component as numbering leaves it: its kind, the nodes of its
// two pins, and whether it is a branch.
struct Reduced {
  uint32_t kind;
  uint16_t s0;
  uint16_t s1;
  bool branch;
};
inline Reduced Br(uint32_t kind, uint16_t s0, uint16_t s1) { return {kind, s0, s1, true}; }
// Not a branch: outside the circuit (pins still 9999) or both pins on one node.
inline Reduced Off(uint32_t kind, uint16_t s0 = 0, uint16_t s1 = 0) {
  return {kind, s0, s1, false};
}

inline constexpr uint32_t kKindA = 2001;
inline constexpr uint32_t kKindB = 2002;
inline constexpr uint32_t kKindNone = 2999;  // no table entry carries it

// B branches around one loop through nodes 0 to B - 1: l = B - 1, one loop.
inline std::vector<Reduced> Ring(int B) {
  std::vector<Reduced> v;
  for (int k = 0; k < B; ++k)
    v.push_back({kKindA, static_cast<uint16_t>(k), static_cast<uint16_t>((k + 1) % B), true});
  return v;
}

struct NumberedRun {
  // `l` is the highest node number; B is counted from the branches.
  NumberedRun(const std::vector<Reduced>& elements, int32_t l);
  NumberedRun(const NumberedRun&) = delete;  // the record points at `table`
  NumberedRun& operator=(const NumberedRun&) = delete;

  SharedVarDll record;
  ModuleTable table;  // kinds A and B: the test executable
  std::unique_ptr<RunState> run;
  std::unique_ptr<RecordingPort> port;

  PhaseEnd SetUp() { return SetUpSolver(*run, *port); }
  RunState& R() { return *run; }
};

// The kit's kernel `file` as KernelLib, its script reset; nullptr file
// leaves KernelLib empty.
KernelModule* UseKernel(const wchar_t* file, const KernelScript& script = KernelScript());

class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override { module::SetKernelLib(nullptr); }
  void TearDown() override { module::SetKernelLib(nullptr); }
};

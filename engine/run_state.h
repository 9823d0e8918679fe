// The working state of one run: the arrays and fields that the four phases
// hand on to each other. Plain data, so that a phase can run in-process on it
// without a thread or a window. [measuring thread] for every field.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "module/engine_records.h"
#include "engine/memory_budget.h"
#include "module/dyn_array.h"
#include "module/host_records.h"

struct RunState {
  explicit RunState(SharedVarDll record) : PDDllT(std::move(record)) {}
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  TVarDll& Var() const { return *PDDllT; }

  SharedVarDll PDDllT;  // the window's instance record; shared with the window
  TBlockPar BlkPar{};
  std::wstring s1;  // the message being reported; a working text in reduction
  std::wstring s2;  // what is left of a component's message text
  int32_t MaxPt = 0;
  int32_t i2 = 0;
  int32_t i5 = 0;
  bool PtInter = false;  // the run's journal switch
  bool Err = false;
  HANDLE hMutex = nullptr;  // the kernel's shared lock; never closed here
  int16_t Ok = 0;
  double iq = 0;
  uint16_t TypOp = 0;
  // Declared before the arrays, so that it gives its share back after them.
  MemoryBudget Budget;
  DynMatrix TA;
  DynMatrix TC;
  DynArray<double> Ai, TX, TV, TVj, AV, AVj, TP, TP2, TVp, VTp, VTp2;
  DynArray<int32_t> AiRi;
  DynArray<RComposant> PR;
  DynArray<TGest> Gest;
  DynArray<TCalCompo> TAdr;
  // Number of branches B, from node numbering to the time loop.
  int32_t Branches = 0;
};

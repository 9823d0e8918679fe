// A math kernel exported by the test executable itself, for what the kit's
// kernel never does: throw out of a call, leave Ano unterminated.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "tests/support/lock_probe.h"

struct ExeKernel {
  int newtonCalls = 0, calCirLinCalls = 0, funcCalls = 0;
  // Call number (from 0) that throws; -1 for none.
  int newtonThrowsAt = -1, calCirLinThrowsAt = -1, funcThrowsAt = -1;
  bool anoUnterminated = false;  // FuncCompo fills all 5000 units, no zero
  int funcFailsAt = -1;          // FuncCompo answers true (failed)
  int16_t ok = 1;
  HANDLE probe = nullptr;  // probed from another thread inside every call
  std::vector<LockState> locks;
  // FuncCompo: what each call found in its Ano buffer.
  std::vector<size_t> anoBytes;
  std::vector<bool> anoEmpty, anoGuardIntact;
};

// The kernel's state; reset by the fixture before every test.
ExeKernel& TheExeKernel();

// Entry points of the other modules that the engine calls: the component
// modules (looked up by name on each module's Handle) and the math kernel
// Calvanor.dll (looked up on KernelLib right before each use).
#pragma once

#include <windows.h>

#include <cstdint>

#include "module/engine_records.h"

// Component modules.
using RInCompoFn = int32_t (*)(HWND app, AComposant* component, PTabd PD, PPTp Parms);
using InitParCompoFn = bool (*)(HWND app, uint16_t s, uint16_t* JNbrComposant, PPTa PA,
                                PPTr PR, PTabd PD, uint16_t* work, PPTp Parms,
                                uint16_t NumLg, void* reserved, bool flag);
// CalCompo has the type TCalCompo (engine_records.h).

// Math kernel.
using CycMatFn = bool (*)(PTA A, int32_t highestBranch, int32_t lMinus1, PTA C,
                          int32_t highestLoop);
using MathLockFn = uint64_t (*)();
using NewtonFn = bool (*)(TBlockPar* block);
using CalCirLinFn = int32_t (*)(TBlockPar* block, int32_t, double);
using FuncCompoFn = bool (*)(TBlockPar* blockCopy, uint16_t TypOp, int32_t c, TI* Ai,
                             double* iq, int32_t b, bool flag, wchar_t* Ano,
                             int32_t capacity, int16_t* Ok);

inline constexpr int32_t kAnoUnits = 5000;  // 10000 bytes

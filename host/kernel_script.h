// Script and call log of the stand-in math kernel. Plain records only: they
// cross the module boundary between a test and fake_kernel*.dll.
#pragma once

#include <cstdint>
#include <cstring>

inline constexpr int kKitMaxSequence = 64;
inline constexpr int kKitAnoUnits = 128;
inline constexpr int kKitKernelFaultUnits = 96;

struct KitFuncStep {
  uint8_t Result;  // FuncCompo's answer: true = failed
  int16_t Ok;
  wchar_t Ano[kKitAnoUnits];  // written into the caller's Ano
};

struct KitKernelScriptData {
  uint32_t Size;  // sizeof(KitKernelScriptData)
  // Newton: answer per call (true = not converged), then the default.
  int32_t NewtonCount;
  uint8_t Newton[kKitMaxSequence];
  uint8_t NewtonDefault;
  uint8_t CycMatResult;  // true = no loop matrix
  int32_t CalCirLinCount;
  int32_t CalCirLin[kKitMaxSequence];
  int32_t CalCirLinDefault;
  int32_t FuncCount;
  KitFuncStep Func[kKitMaxSequence];
  KitFuncStep FuncDefault;
  // Par2[TempIndex] := TempStart + n * TempStep at the n-th (from 0) Newton or
  // CalCirLin call; a negative index writes nothing.
  int32_t TempIndex;
  double TempStart;
  double TempStep;
  uint32_t DelayMs;      // slept inside every Newton, CalCirLin and FuncCompo call
  uint8_t CallCalCompo;  // FuncCompo calls block->TAdr[b]
  uint8_t ProbeLock;     // each computing call checks from another thread whether the lock is held
  // Newton and CalCirLin set Vm[k] := VmBase + k and Am[k] := AmBase + k
  // for every branch k when asked.
  uint8_t WriteVm;
  uint8_t WriteAm;
  double VmBase;
  double AmBase;
  uint8_t LockMode;  // KitLockMode: what MathLock hands out
  uint8_t AnoFill;   // KitAnoFill: what FuncCompo leaves in Ano
  // Call number (from 0) of the entry that throws a C++ exception out of the
  // kernel once it is logged; -1 for none.
  int32_t NewtonThrowsAt;
  int32_t CalCirLinThrowsAt;
  int32_t FuncThrowsAt;
};

enum KitLockMode : uint8_t {
  kKitLockShared = 0,   // the mutex every run shares
  kKitLockNull = 1,     // no handle
  kKitLockInvalid = 2,  // a value that names no handle
};

enum KitAnoFill : uint8_t {
  kKitAnoScripted = 0,      // as the step's Ano says
  kKitAnoUnterminated = 1,  // first call: every unit of the buffer a letter, no zero
  kKitAnoFullOfPieces = 2,  // first call: "x;" pieces up to the last unit, then the zero
  kKitAnoUnterminatedEvery = 3,  // every call: a letter in every unit, the last ';'
};

enum KitKernelEntry : int32_t {
  kKitCycMat = 1,
  kKitMathLock = 2,
  kKitNewton = 3,
  kKitCalCirLin = 4,
  kKitFuncCompo = 5,
};

struct KitKernelCall {
  int32_t Entry;  // KitKernelEntry
  uint32_t ThreadId;
  uint64_t TickMs;   // GetTickCount64 at entry
  int32_t Sequence;  // number of this call among calls of the same entry, from 0
  int32_t Result;
  wchar_t Fault[kKitKernelFaultUnits];
  // CycMat
  int32_t HighestBranch;
  int32_t LMinus1;
  int32_t HighestLoop;
  uint64_t A;
  uint64_t C;
  int64_t ARows, ACols, CRows, CCols;
  // Newton, CalCirLin, FuncCompo: the block as received
  uint64_t Block;
  int32_t Ni, j, l;
  uint16_t JNbrComposant;
  int32_t iB;
  double T;
  uint8_t Auto, Preci, Err;
  double VPci, Dxt, VTa;
  uint16_t NumLg;
  uint64_t Pa, PR, PD, Parms, TAdr, Gest, Termine, Par2;
  int64_t PRLength, GestLength, TAdrLength, Par2Length;
  uint8_t TermineValue;
  int8_t LockHeld;  // ProbeLock: 1 held by some thread, 0 free, -1 not probed
  // CalCirLin
  int32_t LinInt;
  double LinDouble;
  // FuncCompo
  uint16_t TypOp;
  int32_t c, b;
  uint8_t Flag;
  int32_t Capacity;
  uint64_t Ai, iq, Ok, Ano;
  uint8_t AnoEmpty;  // Ano held the empty text on entry
  uint8_t AnoAllZero;  // every one of Capacity units of Ano was 0 on entry
  uint8_t CalledCalCompo;
  uint8_t CalCompoResult;
  // FuncCompo: element b of *Ai, block->Vm and block->Par on entry; NaN outside.
  double AiSeen, VmSeen, ParSeen;
};

using KitKernelScriptFn = int32_t (*)(const KitKernelScriptData*);
using KitKernelLogFn = int32_t (*)(KitKernelCall*, int32_t);
using KitKernelBusyFn = int32_t (*)();
using KitKernelMatrixFn = int32_t (*)(int32_t, double*, int32_t, int32_t*, int32_t*);

// Converges at once, CycMat and CalCirLin succeed, FuncCompo answers Ok 1.
inline void KitDefaultKernelScript(KitKernelScriptData* d) {
  std::memset(d, 0, sizeof *d);
  d->Size = sizeof *d;
  d->FuncDefault.Ok = 1;
  d->TempIndex = -1;
  d->NewtonThrowsAt = d->CalCirLinThrowsAt = d->FuncThrowsAt = -1;
}

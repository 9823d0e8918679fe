// Script and call log of the stand-in component module. Plain records only:
// they cross the module boundary between a test and fake_component*.dll.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>

#include "module/engine_records.h"

inline constexpr int kKitMaxReduced = 8;
inline constexpr int kKitMaxRules = 32;
inline constexpr int kKitFaultUnits = 96;

enum KitMatch : int32_t { kKitMatchNone = 0, kKitMatchKind = 1, kKitMatchIndex = 2 };

// How InitParCompo leaves JNbrComposant.
enum KitJnbrMode : int32_t {
  kKitJnbrCorrect = 0,    // at the last element written
  kKitJnbrUnchanged = 1,  // as received
  kKitJnbrOneTooFar = 2,  // one past the last element written
  kKitJnbrSet = 3,        // JnbrValue
};

// Fields of a reduced record taken from the schematic component instead of
// the template.
enum KitAutoField : uint32_t {
  kKitAutoKind = 1,   // RComposant
  kKitAutoNum = 2,    // RNumCompo
  kKitAutoRank = 4,   // RangCompo
  kKitAutoPins = 8,   // RNbBorn, at most 2
  kKitAutoAffi = 16,  // AffiCompo = s
  kKitAutoLien = 32,  // 999999 when ADonne[1] names a component, else 0
  kKitAutoAll = 63,
};

struct KitComponentRule {
  int32_t Match;       // KitMatch
  uint32_t Kind;       // schematic RComposant, for kKitMatchKind
  int32_t Index;       // schematic index, for kKitMatchIndex
  int32_t RInCount;    // RInCompo's answer
  uint8_t InitResult;  // InitParCompo's answer
  uint8_t SetWork;     // leave WorkValue in the work number
  uint16_t WorkValue;
  int32_t JnbrMode;    // KitJnbrMode
  uint16_t JnbrValue;
  int32_t ReducedCount;  // records written, 0 to kKitMaxReduced
  uint32_t Auto[kKitMaxReduced];
  RComposant Reduced[kKitMaxReduced];  // templates, written whole
};

struct KitCalcScript {
  uint8_t Result;
  uint8_t SetOk;  // write Ok into *Ok
  int16_t Ok;
  wchar_t Ano[64];  // appended to the caller's Ano text
};

struct KitComponentScriptData {
  uint32_t Size;       // sizeof(KitComponentScriptData)
  uint64_t Schematic;  // PPTa of the host, so that RInCompo can tell the index; 0 = unknown
  int32_t RuleCount;
  KitComponentRule Rules[kKitMaxRules];  // first match wins
  KitComponentRule Default;
  KitCalcScript Calc;
  uint32_t DelayMs;  // slept at the end of every RInCompo, InitParCompo and CalCompo call
  // A module breaking the rule that nothing crosses its boundary: every call
  // of entry ThrowIn (a KitComponentEntry, 0 none) throws
  // std::runtime_error(ThrowText) before it does anything else.
  int32_t ThrowIn;
  char ThrowText[48];
};

enum KitComponentEntry : int32_t { kKitRInCompo = 1, kKitInitParCompo = 2, kKitCalCompo = 3 };

struct KitComponentCall {
  int32_t Entry;  // KitComponentEntry
  uint32_t ThreadId;
  uint64_t App;
  uint64_t PD;
  uint64_t Parms;
  int32_t Rule;   // rule applied, -1 the default
  int32_t Result;
  wchar_t Fault[kKitFaultUnits];  // empty when the call was served cleanly
  // RInCompo
  uint64_t Component;  // the AComposant address received
  uint32_t ComponentKind;
  int32_t ComponentIndex;  // -1 when unknown
  // InitParCompo
  uint16_t s;
  uint16_t JnbrIn;
  uint16_t JnbrOut;
  uint16_t WorkIn;
  uint16_t WorkOut;
  uint16_t NumLg;
  uint64_t JnbrPtr;
  uint64_t PA;
  uint64_t PR;
  uint64_t WorkPtr;
  uint64_t Reserved;
  uint8_t Flag;
  int64_t PRLength;  // length of *PR at entry
  // CalCompo
  uint16_t Op;
  int32_t i;
  int32_t i1;
  int32_t N;
  int32_t iB;
  double Dxt;
  double Ta;
  double T;
  uint8_t Def;
  uint64_t A, R, TBDll, Ai, Vi, iq, Vm, Par, Par2, Ano, TY, Ok, Parm;
  uint8_t SeenValid;
  RComposant Seen;  // R[i] as this module saw it
};

using KitComponentScriptFn = int32_t (*)(const KitComponentScriptData*);
using KitComponentLogFn = int32_t (*)(KitComponentCall*, int32_t);

// One reduced record per schematic component, everything from the schematic.
inline void KitDefaultRule(KitComponentRule* r) {
  std::memset(r, 0, sizeof *r);
  r->RInCount = 1;
  r->InitResult = 1;
  r->ReducedCount = 1;
  for (int k = 0; k < kKitMaxReduced; ++k) {
    r->Auto[k] = kKitAutoAll;
    r->Reduced[k].RABorn[0] = 0;
    r->Reduced[k].RABorn[1] = 1;
    r->Reduced[k].Indice = kNotBranch;
  }
}

inline void KitDefaultComponentScript(KitComponentScriptData* d) {
  std::memset(d, 0, sizeof *d);
  d->Size = sizeof *d;
  KitDefaultRule(&d->Default);
  d->Default.Match = kKitMatchNone;
  d->Calc.SetOk = 0;
  d->Calc.Ok = 1;
}

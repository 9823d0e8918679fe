// Records of the measuring engine that cross into the component modules and
// the math kernel. Layouts are binding, reserved bytes and padding included.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/host_records.h"

inline constexpr uint32_t kGroundKind = 780174372;  // 0x2E808424
inline constexpr int32_t kUnresolvedLink = 999999;  // LienCompo: named, not found yet
inline constexpr int32_t kNoLink = 0;
inline constexpr uint16_t kUnnumbered = 9999;       // Sommet: pin not numbered yet
inline constexpr int16_t kNotBranch = -1;           // Indice
inline constexpr int kReducedPins = 2;
inline constexpr int kGestPins = 61;

// One reduced (computational) component.
struct RComposant {
  uint32_t RComposant;  // kind code; selects the module through TabLibDll.Composant
  uint16_t RNumCompo;   // on the ground kind, 0 marks a ground point
  int32_t AffiCompo;    // schematic index that produced it
  int32_t LienCompo;    // 0, kUnresolvedLink, or distance to the controlling component
  uint16_t RangCompo;
  uint16_t RNbBorn;     // 1 or 2
  TBorne RBorne[kReducedPins];
  int16_t RABorn[kReducedPins];  // schematic pin each reduced pin stands for
  int8_t Sens;
  uint8_t Rien1[3];
  int32_t Rien2;
  int16_t Indice;       // branch number, or kNotBranch
  uint8_t Rien3[14];
  uint8_t RDonne[80];
};
static_assert(sizeof(RComposant) == 152);
static_assert(offsetof(RComposant, RComposant) == 0);
static_assert(offsetof(RComposant, RNumCompo) == 4);
static_assert(offsetof(RComposant, AffiCompo) == 8);
static_assert(offsetof(RComposant, LienCompo) == 12);
static_assert(offsetof(RComposant, RangCompo) == 16);
static_assert(offsetof(RComposant, RNbBorn) == 18);
static_assert(offsetof(RComposant, RBorne) == 20);
static_assert(offsetof(RComposant, RABorn) == 44);
static_assert(offsetof(RComposant, Sens) == 48);
static_assert(offsetof(RComposant, Rien1) == 49);
static_assert(offsetof(RComposant, Rien2) == 52);
static_assert(offsetof(RComposant, Indice) == 56);
static_assert(offsetof(RComposant, Rien3) == 58);
static_assert(offsetof(RComposant, RDonne) == 72);

using PTRc = RComposant*;  // dynamic array of RComposant
using PPTr = PTRc*;

// Node bookkeeping of one reduced component.
struct TGest {
  int32_t Circuit;            // 1 when in the measured circuit
  uint16_t Sommet[kGestPins]; // node of each pin; only entries 0 and 1 are numbered
  bool ZeroPot;               // true when not a branch
};
static_assert(sizeof(TGest) == 128);
static_assert(offsetof(TGest, Circuit) == 0);
static_assert(offsetof(TGest, Sommet) == 4);
static_assert(offsetof(TGest, ZeroPot) == 126);
static_assert(sizeof(bool) == 1);

using TI = double*;  // dynamic array of double
using TA = TI*;      // dynamic array of rows, each row a TI of its own
using PTA = TA*;

// Per-step entry of a component module; only the math kernel calls it.
using TCalCompo = bool (*)(uint16_t Op, PTAc* A, PTRc* R, uint16_t NumLg, TabDll* TBDll,
                           int32_t i, TI* Ai, TI* Vi, double* iq, TI* Vm, int32_t i1,
                           TI* Par, TI* Par2, double Dxt, double Ta, double T, bool Def,
                           wchar_t* Ano, int32_t N, TA* TY, int16_t* Ok, PTPa* Parm,
                           int32_t iB);

// The parameter block handed to the math kernel. Array fields are shared
// references to the thread's arrays, not copies. `Auto` stands for "auto".
struct TBlockPar {
  int32_t Ni;
  int32_t j;
  int32_t l;
  uint16_t JNbrComposant;
  int32_t iB;
  double T;
  bool Auto;
  bool Preci;
  bool Err;
  double VPci;
  double Dxt;
  double VTa;
  uint16_t NumLg;
  PPTa Pa;
  PPTr PR;
  PTA A;
  PTA C;
  TI Par;
  TI Par2;
  TI Vm;
  TI Vj;
  TI Am;
  TI Aj;
  PTabd PD;
  PPTp Parms;
  TCalCompo* TAdr;  // dynamic array of TCalCompo, indexed by branch
  TGest* Gest;      // dynamic array of TGest, indexed like PR
  bool* Termine;    // the running thread's own stop flag
};
static_assert(sizeof(TBlockPar) == 192);
static_assert(offsetof(TBlockPar, Ni) == 0);
static_assert(offsetof(TBlockPar, j) == 4);
static_assert(offsetof(TBlockPar, l) == 8);
static_assert(offsetof(TBlockPar, JNbrComposant) == 12);
static_assert(offsetof(TBlockPar, iB) == 16);
static_assert(offsetof(TBlockPar, T) == 24);
static_assert(offsetof(TBlockPar, Auto) == 32);
static_assert(offsetof(TBlockPar, Preci) == 33);
static_assert(offsetof(TBlockPar, Err) == 34);
static_assert(offsetof(TBlockPar, VPci) == 40);
static_assert(offsetof(TBlockPar, Dxt) == 48);
static_assert(offsetof(TBlockPar, VTa) == 56);
static_assert(offsetof(TBlockPar, NumLg) == 64);
static_assert(offsetof(TBlockPar, Pa) == 72);
static_assert(offsetof(TBlockPar, PR) == 80);
static_assert(offsetof(TBlockPar, A) == 88);
static_assert(offsetof(TBlockPar, C) == 96);
static_assert(offsetof(TBlockPar, Par) == 104);
static_assert(offsetof(TBlockPar, Par2) == 112);
static_assert(offsetof(TBlockPar, Vm) == 120);
static_assert(offsetof(TBlockPar, Vj) == 128);
static_assert(offsetof(TBlockPar, Am) == 136);
static_assert(offsetof(TBlockPar, Aj) == 144);
static_assert(offsetof(TBlockPar, PD) == 152);
static_assert(offsetof(TBlockPar, Parms) == 160);
static_assert(offsetof(TBlockPar, TAdr) == 168);
static_assert(offsetof(TBlockPar, Gest) == 176);
static_assert(offsetof(TBlockPar, Termine) == 184);

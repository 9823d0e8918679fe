// The one way a test points a kernel's block at arrays it owns: the block's
// array and host fields by name, in the block's own order. A field left null
// keeps what the block holds, so that a block can be pointed in stages, as
// set-up does it.
#pragma once

#include "module/engine_records.h"

struct BlockArrays {
  PPTa Pa = nullptr;
  PPTr PR = nullptr;
  PTA A = nullptr;
  PTA C = nullptr;
  TI Par = nullptr;
  TI Par2 = nullptr;
  TI Vm = nullptr;
  TI Vj = nullptr;
  TI Am = nullptr;
  TI Aj = nullptr;
  PTabd PD = nullptr;
  PPTp Parms = nullptr;
  TCalCompo* TAdr = nullptr;
  TGest* Gest = nullptr;
  bool* Termine = nullptr;
};

inline void LendArrays(TBlockPar& b, const BlockArrays& a) {
  auto lend = [](auto& field, auto value) {
    if (value) field = value;
  };
  lend(b.Pa, a.Pa);
  lend(b.PR, a.PR);
  lend(b.A, a.A);
  lend(b.C, a.C);
  lend(b.Par, a.Par);
  lend(b.Par2, a.Par2);
  lend(b.Vm, a.Vm);
  lend(b.Vj, a.Vj);
  lend(b.Am, a.Am);
  lend(b.Aj, a.Aj);
  lend(b.PD, a.PD);
  lend(b.Parms, a.Parms);
  lend(b.TAdr, a.TAdr);
  lend(b.Gest, a.Gest);
  lend(b.Termine, a.Termine);
}

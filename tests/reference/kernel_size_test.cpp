// The kernel takes every circuit the thermometer's records allow: 32,768
// branches (a branch number is a signed 16-bit Indice). A star keeps the
// engine's arrays small: a source and 32,767 heating resistors in parallel
// on one node, each on its own closed form. The block is filled here as the
// engine fills it; the loop matrix, which the kernel does not read while it
// solves, stands as one empty row.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "sim/branch_law.h"
#include "engine/peer_entries.h"
#include "module/dyn_array.h"
#include "tests/support/block_arrays.h"

namespace {

template <class Fn>
Fn Entry(HMODULE m, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

constexpr int kBranches = 32768;

}  // namespace

TEST(KernelSize, ThirtyTwoThousandSevenHundredAndSixtyEightBranchesAreSolved) {
  HMODULE kernel = LoadLibraryW(L"Calvanor.dll");
  HMODULE resistor = LoadLibraryW(L"refresistor.dll");
  HMODULE source = LoadLibraryW(L"refvsource.dll");
  ASSERT_TRUE(kernel && resistor && source);
  auto newton = Entry<NewtonFn>(kernel, "Newton");
  auto func = Entry<FuncCompoFn>(kernel, "FuncCompo");
  ASSERT_TRUE(newton && func);

  // Schematic index = reduced index = branch: the source, then the resistors.
  const double e = 10, r0 = 1000, rth = 10, cth = 1, ambient = 20;
  DynArray<RComposant> pr(kBranches);
  DynArray<TGest> gest(kBranches);
  DynArray<TCalCompo> tadr(kBranches);
  DynMatrix ta, tc;
  ta.SetSize(kBranches, 2);
  tc.SetSize(1, 0);
  for (int k = 0; k < kBranches; ++k) {
    RComposant& c = pr[k];
    c.RComposant = k == 0 ? ref::kind::kVoltageSource : ref::kind::kResistor;
    c.RNumCompo = 1;
    c.AffiCompo = k;
    c.RNbBorn = 2;
    c.Indice = static_cast<int16_t>(k);
    double v[ref::kValueCount] = {};
    v[ref::value::kMain] = k == 0 ? e : r0;
    v[ref::value::kRth] = k == 0 ? 0 : rth;
    v[ref::value::kCth] = k == 0 ? 0 : cth;
    std::memcpy(c.RDonne, v, sizeof c.RDonne);
    gest[k].Circuit = 1;
    gest[k].Sommet[0] = 1;
    gest[k].Sommet[1] = 0;
    tadr[k] = Entry<TCalCompo>(k == 0 ? source : resistor, "CalCompo");
    ta.At(k, 1) = -1;
    ta.At(k, 0) = 1;
  }
  DynArray<double> vm(kBranches), vj(kBranches), am(kBranches), aj(kBranches), ai(kBranches),
      par(kBranches), par2(kBranches), params(22);
  for (int k = 0; k < kBranches; ++k) par2[k] = ambient;
  params[5] = 1e-9;
  bool stop = false;
  TBlockPar b{};
  b.j = kBranches - 1;
  b.l = 1;
  b.JNbrComposant = kBranches - 1;
  b.iB = 1;
  b.VPci = 1e-9;
  b.VTa = ambient;
  LendArrays(b, {.PR = pr.Var(),
                 .A = ta.Var(),
                 .C = tc.Var(),
                 .Par = par.Data(),
                 .Par2 = par2.Data(),
                 .Vm = vm.Data(),
                 .Vj = vj.Data(),
                 .Am = am.Data(),
                 .Aj = aj.Data(),
                 .Parms = params.Var(),
                 .TAdr = tadr.Data(),
                 .Gest = gest.Data(),
                 .Termine = &stop});

  const double step = 0.5;
  for (int n = 1; n <= 3; ++n) {
    b.T = step;
    b.Dxt = n * step;
    b.Err = false;
    ASSERT_FALSE(newton(&b)) << "display step " << n;
    for (uint16_t op : {ref::kOpAccept, ref::kOpReport})
      for (int k = 0; k < kBranches; ++k) {
        TBlockPar copy = b;
        double iq = 0;
        int16_t ok = 0;
        wchar_t ano[8] = {};
        ASSERT_FALSE(func(&copy, op, k, ai.Var(), &iq, k, true, ano, 8, &ok)) << k;
      }
  }
  // alpha 0: P = E^2 / R0 in each, rise P Rth (1 - e^(-t/tau)).
  const double rise = e * e / r0 * rth * (1 - std::exp(-3 * step / (rth * cth)));
  for (int k = 1; k < kBranches; k += 4099) {
    EXPECT_NEAR(par2[k], ambient + rise, 1e-4 * rise) << k;
    EXPECT_NEAR(am[k], e / r0, 1e-12) << k;
  }
  EXPECT_NEAR(am[0], -(kBranches - 1) * e / r0, 1e-9 * kBranches * e / r0);
}

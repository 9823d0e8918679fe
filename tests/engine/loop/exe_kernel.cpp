/*
 * Exports Newton, CalCirLin and FuncCompo from the test executable, so that the loop can be
 * pointed at them in place of a kernel DLL. Each call first probes the lock, then counts itself
 * and throws or fails if its number matches the one set in the shared ExeKernel; FuncCompo also
 * records the state of its Ano buffer.
 */
#include "tests/engine/loop/exe_kernel.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "engine/peer_entries.h"
#include "tests/engine/loop/counted_arrays.h"

ExeKernel& TheExeKernel() {
  static ExeKernel k;
  return k;
}

namespace {
void Probe(ExeKernel& k) {
  if (k.probe) k.locks.push_back(ProbeLock(k.probe));
}
}  // namespace

extern "C" __declspec(dllexport) bool Newton(TBlockPar*) {
  ExeKernel& k = TheExeKernel();
  Probe(k);
  // The old count is compared, so numbering starts at 0 and -1 never matches; the call is counted
  // even when it throws.
  if (k.newtonCalls++ == k.newtonThrowsAt) throw std::runtime_error("inside Newton");
  return false;
}

extern "C" __declspec(dllexport) int32_t CalCirLin(TBlockPar*, int32_t, double) {
  ExeKernel& k = TheExeKernel();
  Probe(k);
  if (k.calCirLinCalls++ == k.calCirLinThrowsAt) throw std::runtime_error("inside CalCirLin");
  return 0;
}

extern "C" __declspec(dllexport) bool FuncCompo(TBlockPar*, uint16_t, int32_t, TI*, double*,
                                                int32_t, bool, wchar_t* Ano, int32_t capacity,
                                                int16_t* Ok) {
  ExeKernel& k = TheExeKernel();
  Probe(k);
  k.anoBytes.push_back(counted::BlockBytes(Ano));
  k.anoEmpty.push_back(std::all_of(Ano, Ano + capacity, [](wchar_t u) { return u == 0; }));
  k.anoGuardIntact.push_back(counted::GuardIntact(Ano));
  const int call = k.funcCalls++;
  if (k.anoUnterminated) {
    std::fill(Ano, Ano + capacity, L'x');
    // A distinct last unit lets a test tell that the reader got as far as the end.
    Ano[capacity - 1] = L';';
  }
  *Ok = k.ok;
  if (call == k.funcThrowsAt) throw std::runtime_error("inside FuncCompo");
  return call == k.funcFailsAt;
}

// The loop looks the entries up by name and calls them through these types, so a differing
// signature would otherwise go unnoticed by the compiler.
static_assert(std::is_same_v<decltype(&Newton), NewtonFn>);
static_assert(std::is_same_v<decltype(&CalCirLin), CalCirLinFn>);
static_assert(std::is_same_v<decltype(&FuncCompo), FuncCompoFn>);

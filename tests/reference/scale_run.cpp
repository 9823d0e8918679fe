/*
 * Runs a netlist to its end through the DLL and turns the kernel's ledger into averages. A netlist
 * that cannot be read or opened returns early with only the report filled in. The averages come
 * from the first and last ledger entries, whose fields are taken as running totals.
 */
#include "tests/reference/scale_run.h"

#include <windows.h>

#include <algorithm>

namespace {

// GetModuleHandleW finds only a module that is already loaded, so this is called after run.Open().
// On null the ledger stays empty and the averages are 0.
ref::KernelLedgerFn Ledger() {
  HMODULE k = GetModuleHandleW(L"Calvanor.dll");
  return k ? reinterpret_cast<ref::KernelLedgerFn>(
                 reinterpret_cast<void*>(GetProcAddress(k, "KernelLedger")))
           : nullptr;
}

template <class F>
double Mean(const std::vector<ref::LedgerEntry>& l, F&& f) {
  // Entries are one more than the intervals between them: totals of 1, 3 and 7 average (7 - 1) / 2
  // = 3.
  if (l.size() < 2) return 0;
  return (f(l.back()) - f(l.front())) / static_cast<double>(l.size() - 1);
}

}  // namespace

ScaleRun RunThroughTheDll(const std::wstring& path, int timeoutMs) {
  ScaleRun s;
  NetlistRead r = ReadNetlistFile(path);
  if (!r.error.empty()) {
    s.report = r.error;
    return s;
  }
  NetlistRun run(r.net);
  if (std::string o = run.Open(); !o.empty()) {
    s.report = o;
    return s;
  }
  ref::KernelLedgerFn ledger = Ledger();
  if (ledger) ledger(nullptr, 0);
  s.ended = run.RunToEnd(timeoutMs);
  s.readings = run.Readings();
  s.message = run.EndMessage();
  s.report = run.bench().host.Tail();
  if (ledger) {
    s.ledger.resize(ref::kLedgerMax);
    const int32_t n = ledger(s.ledger.data(), static_cast<int32_t>(s.ledger.size()));
    // Cuts the buffer to the entries written, and never grows it if the count is larger.
    s.ledger.resize(static_cast<size_t>(std::min<int32_t>(n, static_cast<int32_t>(s.ledger.size()))));
  }
  s.components = static_cast<int>(r.net.elements.size()) + 1;
  return s;
}

double ScaleRun::WallPerStep() const {
  return Mean(ledger, [](const ref::LedgerEntry& e) { return e.wall; });
}
double ScaleRun::KernelPerStep() const {
  return Mean(ledger, [](const ref::LedgerEntry& e) { return e.kernel; });
}
double ScaleRun::FactorisationsPerStep() const {
  return Mean(ledger, [](const ref::LedgerEntry& e) { return static_cast<double>(e.factorisations); });
}
double ScaleRun::InternalStepsPerStep() const {
  return Mean(ledger, [](const ref::LedgerEntry& e) { return static_cast<double>(e.internalSteps); });
}
// Divides by calls, not by ledger entries, as one entry may cover several calls.
double ScaleRun::NewtonPerCall() const {
  if (ledger.size() < 2) return 0;
  const double calls = static_cast<double>(ledger.back().newtonCalls - ledger[0].newtonCalls);
  return calls > 0 ? (ledger.back().newton - ledger[0].newton) / calls : 0;
}

/*
 * Builds the simulated host that a test drives the product through. Loaded modules live in
 * process-wide caches, while each bench has its own table, schematic and parameters. The Add calls
 * enter module handles in the table, a circuit fills the schematic, and Open passes all three
 * arrays to ChangeCompo and records the window that appears. The destructor uses the recorded
 * windows and the process-wide kernel list to end runs before it decides whether the arrays may be
 * freed.
 */
#include "host/bench.h"

#include <algorithm>
#include <map>
#include <memory>

#include "module/host_messages.h"

ProductDll& LoadedProduct() {
  static ProductDll dll(kProductFile);
  return dll;
}

// The key is the exact string, so two spellings of one file give two wrappers. A module that
// failed to load is cached as well, and later calls return it with the same error.
ComponentModule& LoadedComponentModule(const std::wstring& file) {
  static std::map<std::wstring, std::unique_ptr<ComponentModule>> loaded;
  auto& m = loaded[file];
  if (!m) m = std::make_unique<ComponentModule>(file);
  return *m;
}

KernelModule& LoadedKernel(const std::wstring& file) {
  static std::map<std::wstring, std::unique_ptr<KernelModule>> loaded;
  auto& m = loaded[file];
  if (!m) m = std::make_unique<KernelModule>(file);
  return *m;
}

namespace {

// These raw pointers stay good because LoadedKernel never erases an entry. The list outlives a
// bench, so a later bench also waits for kernels that an earlier one added.
std::vector<KernelModule*>& KernelsInUse() {
  static std::vector<KernelModule*> all;
  return all;
}

}  // namespace

Bench::Bench()
    : arrays_(std::make_unique<HostArrays>()),
      table(arrays_->table),
      schematic(arrays_->schematic),
      params(arrays_->params) {}

// Power goes off first, then the kernels drain, then the windows close. The catch keeps a failure
// in here from ending the process, as an exception leaving a destructor would.
Bench::~Bench() {
  try {
    for (const ThermoWindow& w : windows) {
      if (w.IsOpen() && w.IsPowerOn()) w.ClickPower();
    }
    // A stopped run leaves at its next test point, after the kernel call it
    // is in; a paused one may never, hence the bound.
    PumpUntil(
        [] {
          return std::all_of(KernelsInUse().begin(), KernelsInUse().end(),
                             [](const KernelModule* k) { return k->Busy() == 0; });
        },
        3000, "runs to leave the kernel");
    PumpFor(20);
    for (const ThermoWindow& w : windows) w.Close();
    PumpFor(20);
  } catch (...) {
  }
  // This stands after the try so that it also runs when shutdown threw. release() gives up
  // ownership without deleting; with no recorded window, arrays_ frees its contents as usual.
  if (!windows.empty()) arrays_.release();
}

ProductDll& Bench::AddProduct(uint32_t composant, uint8_t activate) {
  ProductDll& dll = LoadedProduct();
  table.Add(kProductTableName, dll.Handle(), composant, activate);
  return dll;
}

ComponentModule& Bench::AddComponentModule(const std::vector<uint32_t>& kinds,
                                           const std::wstring& file) {
  ComponentModule& m = LoadedComponentModule(file);
  // This goes through Bench::Script, which adds the schematic's address. A second call for the
  // same file therefore replaces whatever script a test had installed.
  Script(m, ComponentScript());
  for (uint32_t k : kinds) table.Add(file, m.Handle(), k);
  return m;
}

KernelModule& Bench::AddKernel(const std::wstring& file, const std::wstring& tableName) {
  KernelModule& k = LoadedKernel(file);
  k.Script(KernelScript());
  if (std::find(KernelsInUse().begin(), KernelsInUse().end(), &k) == KernelsInUse().end())
    KernelsInUse().push_back(&k);
  table.Add(tableName, k.Handle(), 0);
  return k;
}

// The script is taken by value, so the address is written into a copy and the caller's script
// stays as it was.
bool Bench::Script(ComponentModule& m, ComponentScript s) {
  s.Data().Schematic = reinterpret_cast<uint64_t>(schematic.Var());
  return m.Script(s);
}

int Bench::ThreeComponentCircuit() {
  const int g = schematic.Add(kind::kGround, L"GND", 1, 1, 0);
  const int v = schematic.Add(kind::kSource, L"V", 1, 2);
  const int t = schematic.Add(kind::kThermometer, L"TH", 1, 2);
  schematic.Wire(v, 0, g, 0);
  schematic.Wire(v, 1, t, 0);
  schematic.Wire(t, 1, g, 0);
  return t;
}

int Bench::StandardSetup() {
  AddComponentModule({kind::kGround, kind::kSource, kind::kResistor, kind::kThermometer});
  AddKernel();
  AddProduct();
  return ThreeComponentCircuit();
}

void Bench::PElectro(uint16_t lang) {
  LoadedProduct().PElectro(host.hwnd(), host.hwnd(), lang, table.Var());
}

Wait Bench::Open(uint16_t at, ThermoWindow* window, uint16_t lang, int inbr) {
  // Windows already open are noted before the call; a handle missing from this list is the new
  // one. On a time-out nothing is recorded and `*window` gets a null handle.
  const std::vector<HWND> before = FindThermoWindows();
  const uint16_t last = inbr < 0 ? schematic.LastIndex() : static_cast<uint16_t>(inbr);
  LoadedProduct().ChangeCompo(host.hwnd(), at, last, schematic.Var(), table.Var(), params.Var(),
                              lang);
  HWND found = nullptr;
  Wait w = host.Until(
      [&] {
        for (HWND h : FindThermoWindows())
          if (std::find(before.begin(), before.end(), h) == before.end()) found = h;
        return found != nullptr;
      },
      2000, "a new TThermo window after ChangeCompo");
  if (found) windows.emplace_back(found);
  if (window) *window = ThermoWindow(found);
  return w;
}

Wait Bench::PowerOn(const ThermoWindow& w, int timeout_ms) {
  // Counting before the click keeps a quick answer from being taken for an old one: with 2 such
  // messages so far, the wait is for the third.
  const int before = host.Count(WM_HOST_RUNSTATE, 1);
  w.ClickPower();
  return host.WaitForMessage(WM_HOST_RUNSTATE, 1, timeout_ms, before + 1);
}

Wait Bench::PowerOff(const ThermoWindow& w, int timeout_ms) {
  const int before = host.Count(WM_HOST_RUNSTATE, 0);
  w.ClickPower();
  return host.WaitForMessage(WM_HOST_RUNSTATE, 0, timeout_ms, before + 1);
}

// One end-to-end test bench: the host window, the host's three arrays, the
// product and the stand-in modules, wired as the host simulator wires them.
// Modules are loaded once per process and shared by every bench; a bench
// resets the scripts and logs of the modules it uses.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/component_module.h"
#include "host/host_window.h"
#include "host/kernel_module.h"
#include "host/kinds.h"
#include "host/module_table.h"
#include "host/param_block.h"
#include "host/product_dll.h"
#include "host/schematic.h"
#include "host/thermo_ui.h"

// [UI thread] Process-wide loaded modules.
ProductDll& LoadedProduct();
ComponentModule& LoadedComponentModule(const std::wstring& file = L"fake_component.dll");
KernelModule& LoadedKernel(const std::wstring& file = L"fake_kernel.dll");

class Bench {
 public:
  Bench();
  // Switches Power off, waits a bounded time for runs to leave the kernel
  // and closes every thermometer window still open. The host's arrays of a
  // bench that opened a window are never freed: a stopped run may still read
  // them on its way out.
  ~Bench();
  Bench(const Bench&) = delete;
  Bench& operator=(const Bench&) = delete;

 private:
  struct HostArrays {
    ModuleTable table;
    Schematic schematic;
    ParamBlock params;
  };
  std::unique_ptr<HostArrays> arrays_;

 public:
  // The host's three arrays; the addresses of their variables stay valid for
  // the process's life once a window has seen them.
  ModuleTable& table;
  Schematic& schematic;
  ParamBlock& params;
  // Declared after the arrays: the host window goes first, and the
  // thermometer windows it owns still find the table while they are destroyed.
  HostWindow host;

  // Table entry "pradelin.dll" for the product; returns the product.
  ProductDll& AddProduct(uint32_t composant = kind::kPradelin, uint8_t activate = 1);
  // One table entry per kind, named after the file; script and log reset.
  ComponentModule& AddComponentModule(const std::vector<uint32_t>& kinds,
                                      const std::wstring& file = L"fake_component.dll");
  // Table entry `tableName` with the kernel's handle; script and log reset.
  KernelModule& AddKernel(const std::wstring& file = L"fake_kernel.dll",
                          const std::wstring& tableName = kKernelTableName);
  // Installs a script; the schematic's variable goes with it so that
  // RInCompo can match by index.
  bool Script(ComponentModule& m, ComponentScript s);
  bool Script(KernelModule& k, const KernelScript& s) { return k.Script(s); }

  // Ground GND1 (kind ground, RNumCompo 0), source V1 and thermometer TH1,
  // wired in one loop. Returns the thermometer's index.
  int ThreeComponentCircuit();

  // The whole usual set-up: product, one fake component module for the
  // ground, source, resistor and thermometer kinds, fake kernel, circuit.
  // Returns the thermometer's index.
  int StandardSetup();

  void PElectro(uint16_t lang = 9);
  // ChangeCompo for schematic index `at`; finds the window it opened.
  // `inbr` is INbrComposant, by default the schematic's last index.
  Wait Open(uint16_t at, ThermoWindow* window, uint16_t lang = 9, int inbr = -1);

  // Power on, then the host's WM_HOST_RUNSTATE(1) within `timeout_ms`.
  Wait PowerOn(const ThermoWindow& w, int timeout_ms = 5000);
  Wait PowerOff(const ThermoWindow& w, int timeout_ms = 5000);

  std::vector<ThermoWindow> windows;  // every window Open found
};

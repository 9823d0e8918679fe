// Module-wide state: zero at load, set by the exports, read everywhere.
// Readers on any thread take no lock; each value is read as a whole.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace module {

// [any thread] The host window that receives every host message.
HWND HostWnd();
// [any thread] Language number as last set by an export (LoadText may reset it).
uint16_t LangNum();
// [any thread] Load handle of the math kernel, 0 until PElectro found it.
HMODULE KernelLib();
// [any thread] Owner of every top-level window of the module.
HWND AppWindow();
// [any thread] This module's instance: the DLL when loaded as one, else the
// executable (in-process tests), whose resources then serve.
HINSTANCE Instance();

void SetHostWnd(HWND);
void SetLangNum(uint16_t);
void SetKernelLib(HMODULE);
void SetAppWindow(HWND);
void SetInstance(HINSTANCE);

// Serializes the exports that change module-wide state.
void CreateModuleLock();
void DeleteModuleLock();

class ModuleLockGuard {
 public:
  ModuleLockGuard();
  ~ModuleLockGuard();
  ModuleLockGuard(const ModuleLockGuard&) = delete;
  ModuleLockGuard& operator=(const ModuleLockGuard&) = delete;
};

}  // namespace module

/*
 * Keeps each module-wide value in its own atomic, so getters need no lock, while one critical
 * section serializes whole exports through ModuleLockGuard. The values are independent: a reader
 * may see a new host window beside the old language while PElectro is storing them.
 */
#include "module/module_state.h"

namespace module {
namespace {
std::atomic<HWND> g_hostWnd{nullptr};
std::atomic<uint16_t> g_langNum{0};
std::atomic<HMODULE> g_kernelLib{nullptr};
std::atomic<HWND> g_appWindow{nullptr};
std::atomic<HINSTANCE> g_instance{nullptr};
CRITICAL_SECTION g_moduleLock;
// In the DLL, process attach sets this before an export can run.
bool g_lockCreated = false;
}  // namespace

HWND HostWnd() { return g_hostWnd.load(); }
uint16_t LangNum() { return g_langNum.load(); }
HMODULE KernelLib() { return g_kernelLib.load(); }
HWND AppWindow() { return g_appWindow.load(); }
HINSTANCE Instance() {
  HINSTANCE h = g_instance.load();
  return h ? h : GetModuleHandleW(nullptr);
}

void SetHostWnd(HWND h) { g_hostWnd.store(h); }
void SetLangNum(uint16_t n) { g_langNum.store(n); }
void SetKernelLib(HMODULE h) { g_kernelLib.store(h); }
void SetAppWindow(HWND h) { g_appWindow.store(h); }
void SetInstance(HINSTANCE h) { g_instance.store(h); }

void CreateModuleLock() {
  if (!g_lockCreated) {
    InitializeCriticalSection(&g_moduleLock);
    g_lockCreated = true;
  }
}

void DeleteModuleLock() {
  if (g_lockCreated) {
    DeleteCriticalSection(&g_moduleLock);
    g_lockCreated = false;
  }
}

// In-process tests have no DLL attach: the lock is then made on first use.
ModuleLockGuard::ModuleLockGuard() {
  CreateModuleLock();
  // A critical section is recursive, so nested guards on one thread do not block.
  EnterCriticalSection(&g_moduleLock);
}
ModuleLockGuard::~ModuleLockGuard() { LeaveCriticalSection(&g_moduleLock); }

}  // namespace module

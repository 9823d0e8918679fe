#include <windows.h>

#include "plugin/module_state.h"

namespace {
// Attach creates the module lock, detach deletes it; thread notices are off.
void LibraryProc(HINSTANCE instance, DWORD reason) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      module::SetInstance(instance);
      module::CreateModuleLock();
      break;
    case DLL_PROCESS_DETACH:
      module::DeleteModuleLock();
      break;
    default:
      break;
  }
}
}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  LibraryProc(instance, reason);
  return TRUE;
}

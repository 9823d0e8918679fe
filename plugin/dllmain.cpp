#include <windows.h>

#include "forms/form.h"
#include "module/module_state.h"

namespace {
// Attach creates the module lock, detach deletes it; thread notices are off.
void LibraryProc(HINSTANCE instance, DWORD reason, bool processExit) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      module::SetInstance(instance);
      forms::SetInstance(instance);
      module::CreateModuleLock();
      break;
    case DLL_PROCESS_DETACH:
      // At process exit the classes go with the process; on FreeLibrary a
      // later load must not find a class whose procedure was unloaded.
      if (!processExit) forms::UnregisterFormClasses();
      module::DeleteModuleLock();
      break;
    default:
      break;
  }
}
}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
  LibraryProc(instance, reason, reserved != nullptr);
  return TRUE;
}

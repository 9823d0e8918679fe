// The math kernel's entries, looked up by name in KernelLib right before
// each use: nothing is cached, so a kernel that the host replaced is seen.
#pragma once

#include <windows.h>

#include "module/module_state.h"

// [any thread] The entry `name` as type `Fn`, or null when the kernel is not
// loaded or lacks it.
template <class Fn>
Fn LookUpKernelEntry(const char* name) {
  const HMODULE kernel = module::KernelLib();
  if (!kernel) return nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, name)));
}

// Finding a schematic component's module in the host's module table and its
// entries, looked up by name on the entry's Handle at each use.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>

#include "module/host_array.h"
#include "module/host_records.h"

// [any thread] Handle of the first entry, in table order, whose Composant is
// `kind`; none when no entry serves the kind.
inline std::optional<uint64_t> FindModuleHandle(PTabd table, uint32_t kind) {
  const int64_t n = HostLength(table);
  for (int64_t k = 0; k < n; ++k) {
    const TabLibDll& entry = HostAt(table, k);
    if (entry.Composant == kind) return entry.Handle;
  }
  return std::nullopt;
}

// [any thread] The export `name` of the module loaded at `handle`, or null.
template <class Fn>
Fn LookUpComponentEntry(uint64_t handle, const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name)));
}

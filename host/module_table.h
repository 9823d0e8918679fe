// The host's module table, in the host's own array layout.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "module/dyn_array.h"
#include "module/host_records.h"

class ModuleTable {
 public:
  // Appends an entry; `name` is cut to the 17 units of Name. Returns its index.
  int Add(std::wstring_view name, HMODULE handle, uint32_t composant, uint8_t activate = 0) {
    const int64_t i = entries_.Length();
    entries_.SetLength(i + 1);
    TabLibDll& e = entries_[i];
    const size_t n = std::min<size_t>(name.size(), 17);
    for (size_t k = 0; k < n; ++k) e.Name[k] = name[k];
    e.Handle = reinterpret_cast<uint64_t>(handle);
    e.Composant = composant;
    e.Activate = activate;
    return static_cast<int>(i);
  }
  TabLibDll& operator[](int64_t i) { return entries_[i]; }
  int64_t Length() const { return entries_.Length(); }
  void Resize(int64_t n) { entries_.SetLength(n); }

  // The host's variable, as PElectro and ChangeCompo receive it.
  PTabd Var() { return entries_.Var(); }

 private:
  DynArray<TabLibDll> entries_;
};

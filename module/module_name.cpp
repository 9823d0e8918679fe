/*
 * Compares a table entry's name with a given one without copying: the view borrows the entry's
 * array, and only that side is folded, so lowerName must already be in lower case.
 */
#include "module/module_name.h"

std::wstring_view FixedText(const wchar_t* units, size_t capacity) {
  size_t n = 0;
  while (n < capacity && units[n] != 0) ++n;
  return {units, n};
}

bool NamesModule(const TabLibDll& entry, std::wstring_view lowerName) {
  const std::wstring_view name = FixedText(entry.Name, std::size(entry.Name));
  if (name.size() != lowerName.size()) return false;
  for (size_t k = 0; k < name.size(); ++k) {
    wchar_t c = name[k];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != lowerName[k]) return false;
  }
  return true;
}

// The message buffer that the kernel lends to a per-component call: the
// stand-ins append their scripted text to what it already holds.
#pragma once

#include <cstddef>
#include <cwchar>

// Appends at most `addMax` units of `add` behind the text in `ano`, whose
// capacity is `capacity` units, terminator included. False when it does not fit.
inline bool AppendAno(wchar_t* ano, size_t capacity, const wchar_t* add, size_t addMax) {
  const size_t used = wcsnlen(ano, capacity);
  const size_t n = wcsnlen(add, addMax);
  if (used + n >= capacity) return false;
  std::wmemcpy(ano + used, add, n);
  ano[used + n] = 0;
  return true;
}

// Access to the host's dynamic arrays. The module holds the address of the
// host's variable, never the array: the variable is read again at every
// access, so an array that the host replaced is seen in its current form.
#pragma once

#include <cstdint>
#include <string>

#include "module/dyn_array_header.h"
#include "base/range_error.h"

// [any thread] Current array pointer of a host variable; null var or array
// both read as the empty array.
template <class T>
inline T* LoadHostArray(T* const* var) {
  if (!var) return nullptr;
  return *static_cast<T* const volatile*>(var);
}

template <class T>
inline int64_t HostLength(T* const* var) {
  return DynLength(LoadHostArray(var));
}

// Element `index` of an array laid out as the host lays it out (a pointer to
// element 0, the header in front; null is the empty array). Throws
// RangeError instead of touching memory outside.
template <class T>
inline T& DynAt(T* a, int64_t index) {
  const int64_t n = DynLength(a);
  if (index < 0 || index >= n) {
    throw RangeError("index " + std::to_string(index) + " outside host array of " +
                     std::to_string(n));
  }
  return a[index];
}

// [any thread] Element `index` of the host's array, bounds-checked against
// the current length.
template <class T>
inline T& HostAt(T* const* var, int64_t index) {
  return DynAt(LoadHostArray(var), index);
}

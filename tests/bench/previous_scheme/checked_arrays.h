// Bounds-checked reads and writes of the engine's arrays as the kernel
// receives them: pointers to element 0 with the host's header in front.
#pragma once

#include <cstdint>
#include <string>

#include "base/range_error.h"
#include "module/dyn_array_header.h"

namespace ref {

template <class T>
T& At(T* a, int64_t i) {
  if (i < 0 || i >= DynLength(a))
    throw RangeError("index " + std::to_string(i) + " outside an array of " +
                     std::to_string(DynLength(a)));
  return a[i];
}

template <class T>
T& AtVar(T* const* var, int64_t i) {
  if (!var) throw RangeError("null array variable");
  return At(*var, i);
}

}  // namespace ref

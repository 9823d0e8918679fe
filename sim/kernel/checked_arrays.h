// Bounds-checked reads and writes of the engine's arrays as the kernel
// receives them: pointers to element 0 with the host's header in front. The
// check itself is the module's own (module/host_array.h), so that both sides
// of the boundary fail alike.
#pragma once

#include <cstdint>

#include "base/range_error.h"
#include "module/host_array.h"

namespace ref {

template <class T>
T& At(T* a, int64_t i) {
  return DynAt(a, i);
}

template <class T>
T& AtVar(T* const* var, int64_t i) {
  if (!var) throw RangeError("null array variable");
  return DynAt(*var, i);
}

}  // namespace ref

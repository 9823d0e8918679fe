// Memory layout of a dynamic array as the host and its modules share them:
// a variable points at element 0 (null for an empty array) and sixteen bytes
// of header stand in front of it.
#pragma once

#include <cstddef>
#include <cstdint>

struct DynArrayHeader {
  int32_t Unused;
  int32_t RefCount;  // negative: a constant array that is never counted
  int64_t Length;
};
static_assert(sizeof(DynArrayHeader) == 16);
static_assert(offsetof(DynArrayHeader, RefCount) == 4);
static_assert(offsetof(DynArrayHeader, Length) == 8);

template <class T>
inline const DynArrayHeader* HeaderOf(const T* element0) {
  return reinterpret_cast<const DynArrayHeader*>(
      reinterpret_cast<const unsigned char*>(element0) - sizeof(DynArrayHeader));
}

// Element count of an array; null is the empty array.
template <class T>
inline int64_t DynLength(const T* element0) {
  return element0 ? HeaderOf(element0)->Length : 0;
}

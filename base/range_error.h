// The one error type for failed index and overflow checks. Whoever sits at a
// boundary (an export, a window handler, a thread entry) converts it into
// what that boundary promises.
#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

class RangeError : public std::out_of_range {
 public:
  explicit RangeError(const std::string& what) : std::out_of_range(what) {}
};

// Checked arithmetic for counters and sizes that come from outside.
template <class T>
T CheckedAdd(T a, T b) {
  T r;
  if (__builtin_add_overflow(a, b, &r)) throw RangeError("integer overflow");
  return r;
}

template <class T>
T CheckedMul(T a, T b) {
  T r;
  if (__builtin_mul_overflow(a, b, &r)) throw RangeError("integer overflow");
  return r;
}

// Converts with a range check, e.g. a 64-bit length into a 32-bit index.
template <class To, class From>
To CheckedCast(From v) {
  To r;
  if (__builtin_add_overflow(v, From{0}, &r)) throw RangeError("value out of range");
  return r;
}

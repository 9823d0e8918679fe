// A dynamic array of our own with the host's memory layout (header in front
// of element 0), for arrays that the component modules and the math kernel
// receive and whose headers they may read. Growth zero-fills; shrinking keeps
// the front. Memory is allocated and freed on this side only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "module/dyn_array_header.h"
#include "base/range_error.h"

template <class T>
class DynArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are raw records");

 public:
  DynArray() = default;
  explicit DynArray(int64_t n) { SetLength(n); }
  DynArray(const DynArray&) = delete;
  DynArray& operator=(const DynArray&) = delete;
  DynArray(DynArray&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  DynArray& operator=(DynArray&& o) noexcept {
    if (this != &o) {
      Free();
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  ~DynArray() { Free(); }

  int64_t Length() const { return DynLength(p_); }

  // Resizes to exactly `n` elements; new elements are zero. A negative
  // length or one whose byte size overflows is a RangeError; no memory is
  // std::bad_alloc.
  void SetLength(int64_t n) { Resize(n, n); }

  // Resizes like SetLength, but keeps its storage when `n` fits and grows it
  // geometrically otherwise, to `room` elements at least, so that a run of
  // growing calls costs linear time. The header's length is still `n`.
  void GrowTo(int64_t n, int64_t room = 0) {
    const int64_t cap = Capacity();
    if (n <= cap) return Resize(n, cap);
    Resize(n, std::max({n, room, cap > INT64_MAX / 2 ? n : cap * 2}));
  }

  int64_t Capacity() const { return p_ ? Prefix()->Capacity : 0; }

  // Every element back to zero, the length kept.
  void Zero() {
    if (p_) std::memset(static_cast<void*>(p_), 0, static_cast<size_t>(Length()) * sizeof(T));
  }

  T& operator[](int64_t i) { return p_[Check(i)]; }
  const T& operator[](int64_t i) const { return p_[Check(i)]; }

  // The variable itself, for handing its address to another module.
  T** Var() { return &p_; }
  T* Data() const { return p_; }

 private:
  int64_t Check(int64_t i) const {
    if (i < 0 || i >= Length()) throw RangeError("index " + std::to_string(i) + " outside array");
    return i;
  }
  // Our own bookkeeping in front of the shared header: the host layout
  // stays as it is for whoever reads the header.
  struct StoragePrefix {
    int64_t Capacity;
    int64_t Reserved;
  };
  static constexpr uint64_t kOverhead = sizeof(StoragePrefix) + sizeof(DynArrayHeader);

  StoragePrefix* Prefix() const {
    return reinterpret_cast<StoragePrefix*>(reinterpret_cast<DynArrayHeader*>(p_) - 1) - 1;
  }
  void* Block() const { return Prefix(); }

  void Resize(int64_t n, int64_t capacity) {
    if (n < 0) throw RangeError("negative array length");
    if (n == 0) {
      Free();
      return;
    }
    const int64_t old = Length();
    const bool fresh = !p_;
    if (fresh || capacity != Capacity()) {
      const uint64_t bytes = CheckedAdd<uint64_t>(
          CheckedMul<uint64_t>(static_cast<uint64_t>(capacity), sizeof(T)), kOverhead);
      // Fresh memory comes zeroed from the system: it is not cleared twice.
      void* block = fresh ? std::calloc(1, bytes) : std::realloc(Block(), bytes);
      if (!block) throw std::bad_alloc();
      auto* prefix = static_cast<StoragePrefix*>(block);
      prefix->Capacity = capacity;
      prefix->Reserved = 0;
      auto* h = reinterpret_cast<DynArrayHeader*>(prefix + 1);
      h->Unused = 0;
      h->RefCount = 1;
      p_ = reinterpret_cast<T*>(h + 1);
    }
    reinterpret_cast<DynArrayHeader*>(p_)[-1].Length = n;
    // Storage past the length is cleared as it comes into use, even where
    // it was never in use: whoever held the array (a module, the kernel)
    // may have written there.
    if (n > old && !fresh) {
      std::memset(static_cast<void*>(p_ + old), 0, static_cast<size_t>(n - old) * sizeof(T));
    }
  }
  void Free() {
    if (p_) std::free(Block());
    p_ = nullptr;
  }

  T* p_ = nullptr;
};
static_assert(sizeof(DynArray<double>) == sizeof(double*));

// A matrix of the kernel's shape TA: an array of rows, each row an array of
// its own. Rows are owned here and freed with the matrix.
class DynMatrix {
 public:
  DynMatrix() = default;
  DynMatrix(const DynMatrix&) = delete;
  DynMatrix& operator=(const DynMatrix&) = delete;
  ~DynMatrix() { Clear(); }

  void SetSize(int64_t rows, int64_t cols) {
    if (rows < 0 || cols < 0) throw RangeError("negative matrix size");
    Clear();
    rows_.SetLength(rows);
    for (int64_t r = 0; r < rows; ++r) {
      DynArray<double> row(cols);
      rows_[r] = *row.Var();
      *row.Var() = nullptr;  // ownership moves into rows_
    }
  }
  int64_t Rows() const { return rows_.Length(); }
  double& At(int64_t r, int64_t c) {
    double* row = rows_[r];
    if (c < 0 || c >= DynLength(row)) throw RangeError("column outside matrix");
    return row[c];
  }
  double*** Var() { return rows_.Var(); }

 private:
  void Clear() {
    for (int64_t r = 0; r < rows_.Length(); ++r) {
      DynArray<double> row;
      *row.Var() = rows_[r];  // adopt, then free with `row`
    }
    rows_.SetLength(0);
  }
  DynArray<double*> rows_;
};

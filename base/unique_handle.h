// The one move-only owner of a Win32 handle, whatever closes it: kernel
// objects (CloseHandle), GDI and user objects (the forms layer's aliases).
#pragma once

#include <windows.h>

#include <utility>

template <class H, BOOL(WINAPI* Close)(H)>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H h) : h_(h) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
  UniqueHandle& operator=(UniqueHandle&& o) noexcept {
    if (this != &o) reset(o.release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  H get() const { return h_; }
  explicit operator bool() const { return h_ != nullptr; }
  H release() { return std::exchange(h_, nullptr); }
  void reset(H h = nullptr) {
    H old = std::exchange(h_, h);
    if (old) {
      // Closing must not disturb an error code the caller is about to read.
      const DWORD err = GetLastError();
      Close(old);
      SetLastError(err);
    }
  }

 private:
  H h_ = nullptr;
};

// Events, threads, mutexes: whatever CreateEvent, CreateThread and their
// kin hand out (null on failure, never INVALID_HANDLE_VALUE).
using UniqueKernelHandle = UniqueHandle<HANDLE, CloseHandle>;

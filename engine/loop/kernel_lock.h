// The math kernel's shared lock, held for one computing call and its lookup.
// [measuring thread]
#pragma once

#include <windows.h>

class KernelLock {
 public:
  // Waits with no time-out: every user of the kernel holds the lock for one
  // call only. A lock whose former holder ended without releasing it
  // (WAIT_ABANDONED) is ours all the same, and is released like any other.
  explicit KernelLock(HANDLE mutex) : mutex_(mutex) {
    const DWORD r = WaitForSingleObject(mutex_, INFINITE);
    held_ = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
  }
  ~KernelLock() { Release(); }
  KernelLock(const KernelLock&) = delete;
  KernelLock& operator=(const KernelLock&) = delete;

  // False when the wait failed outright: the kernel handed out no usable lock.
  bool Held() const { return held_; }

  void Release() {
    if (!held_) return;
    held_ = false;
    const DWORD error = GetLastError();  // a caller may still want its own
    ReleaseMutex(mutex_);
    SetLastError(error);
  }

 private:
  HANDLE mutex_;  // the handle waited on, whatever the run's field holds later
  bool held_ = false;
};

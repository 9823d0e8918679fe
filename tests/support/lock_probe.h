// Whether a mutex is held by anyone, asked from another thread: a mutex is
// recursive for its owner, so the owner itself cannot tell.
#pragma once

#include <windows.h>

#include "host/kit/wait_scale.h"

enum class LockState { kFree, kHeld, kUnknown };

inline LockState ProbeLock(HANDLE mutex) {
  struct Arg {
    HANDLE mutex;
    DWORD result;
  } arg{mutex, WAIT_FAILED};
  HANDLE t = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        auto* a = static_cast<Arg*>(p);
        a->result = WaitForSingleObject(a->mutex, 0);
        if (a->result == WAIT_OBJECT_0 || a->result == WAIT_ABANDONED) ReleaseMutex(a->mutex);
        return 0;
      },
      &arg, 0, nullptr);
  if (!t) return LockState::kUnknown;
  const bool done = WaitForSingleObject(t, static_cast<DWORD>(ScaledMs(5000))) == WAIT_OBJECT_0;
  CloseHandle(t);
  if (!done) return LockState::kUnknown;
  if (arg.result == WAIT_OBJECT_0) return LockState::kFree;
  if (arg.result == WAIT_TIMEOUT) return LockState::kHeld;
  return LockState::kUnknown;
}

// A mutex whose owner ended without releasing it: the next wait returns
// WAIT_ABANDONED.
inline HANDLE AbandonedMutex() {
  HANDLE m = CreateMutexW(nullptr, FALSE, nullptr);
  HANDLE t = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
        return 0;  // ends still owning it
      },
      m, 0, nullptr);
  WaitForSingleObject(t, static_cast<DWORD>(ScaledMs(5000)));
  CloseHandle(t);
  return m;
}

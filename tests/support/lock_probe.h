// Whether a mutex is held by anyone, asked from another thread: a mutex is
// recursive for its owner, so the owner itself cannot tell.
#pragma once

#include <windows.h>

#include "host/wait_scale.h"

enum class LockState { kFree, kHeld, kUnknown };

// An abandoned mutex counts as free: its owner is gone, and the probe's wait
// takes it over. The answer comes back as the thread's exit code, never
// through the caller's frame, which is gone if the bounded wait gives up
// while the thread is still to write.
inline LockState ProbeLock(HANDLE mutex) {
  constexpr DWORD kFreeCode = 1, kHeldCode = 2;
  HANDLE t = CreateThread(
      nullptr, 0,
      [](void* m) -> DWORD {
        const DWORD r = WaitForSingleObject(static_cast<HANDLE>(m), 0);
        if (r == WAIT_TIMEOUT) return kHeldCode;
        if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) return 0;
        ReleaseMutex(static_cast<HANDLE>(m));
        return kFreeCode;
      },
      mutex, 0, nullptr);
  if (!t) return LockState::kUnknown;
  DWORD code = 0;
  const bool done = WaitForSingleObject(t, static_cast<DWORD>(ScaledMs(5000))) == WAIT_OBJECT_0 &&
                    GetExitCodeThread(t, &code);
  CloseHandle(t);
  if (!done) return LockState::kUnknown;
  if (code == kFreeCode) return LockState::kFree;
  if (code == kHeldCode) return LockState::kHeld;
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

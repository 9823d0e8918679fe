// Runs a piece of a test on a thread of its own with a stack of a chosen
// size: the default 1 MB of a measuring thread, or a large one for the
// recursive oracle. An exception thrown there is thrown again here.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include "host/wait_scale.h"

inline constexpr SIZE_T kDefaultThreadStack = SIZE_T{1} << 20;

// False when the thread did not end within `timeoutMs` (nominal, scaled, so
// never INFINITE); it is then killed, since it still reads what the caller owns.
inline bool RunWithStack(const std::function<void()>& fn, SIZE_T stackBytes, int timeoutMs) {
  struct Job {
    const std::function<void()>* fn;
    std::exception_ptr error;
  } job{&fn, nullptr};
  auto entry = [](LPVOID p) -> DWORD {
    auto* j = static_cast<Job*>(p);
    try {
      (*j->fn)();
    } catch (...) {
      j->error = std::current_exception();
    }
    return 0;
  };
  HANDLE t = CreateThread(nullptr, stackBytes, entry, &job, STACK_SIZE_PARAM_IS_A_RESERVATION,
                          nullptr);
  if (!t) throw std::runtime_error("CreateThread failed: " + std::to_string(GetLastError()));
  const bool ended =
      WaitForSingleObject(t, static_cast<DWORD>(ScaledMs(timeoutMs))) == WAIT_OBJECT_0;
  if (!ended) {
    TerminateThread(t, 1);
    WaitForSingleObject(t, static_cast<DWORD>(ScaledMs(5000)));
  }
  CloseHandle(t);
  if (ended && job.error) std::rethrow_exception(job.error);
  return ended;
}

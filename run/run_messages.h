// Messages from a measuring thread to its own window, for the work that must
// happen on the user-interface thread. Sent synchronously, so their order
// with the thread's journal lines is kept. wParam always identifies the run
// (its RunControl), so that a window ignores a run it no longer shows.
#pragma once

#include <windows.h>

// lParam: const std::wstring* for status panel 0. Releases Power and Pause.
inline constexpr UINT WM_RUN_ENDVIEW = WM_APP + 0;
// lParam: const std::wstring* for status panel 0.
inline constexpr UINT WM_RUN_STATUS = WM_APP + 1;
// The screen cursor becomes the default one.
inline constexpr UINT WM_RUN_CURSOR_DEFAULT = WM_APP + 2;

// Window messages between the module, the host window and the module's own
// windows. All are sent synchronously; the module posts none to the host.
#pragma once

#include <windows.h>

inline constexpr UINT WM_HOST_INSTANCE = WM_USER;        // 27, 0 opening / 27, 1 closing
inline constexpr UINT WM_HOST_RUNSTATE = WM_USER + 2;    // 1 run starts / 0 run stops
inline constexpr UINT WM_HOST_JOURNAL = WM_USER + 4;     // buffer, line kind
inline constexpr UINT WM_HOST_GETBUFFER = WM_USER + 5;   // 10000 -> buffer
inline constexpr UINT WM_HOST_FREEBUFFER = WM_USER + 6;  // buffer
inline constexpr UINT WM_HOST_HELP = WM_USER + 10;       // 0, module-table index
inline constexpr UINT WM_AFFMESTD = WM_USER;             // to our own window only: ri

inline constexpr WPARAM kInstanceTag = 27;
inline constexpr WPARAM kJournalBufferUnits = 10000;

// Line kinds (lParam of WM_HOST_JOURNAL).
inline constexpr LPARAM kLineStartEnd = 3;
inline constexpr LPARAM kLinePoint = 0;

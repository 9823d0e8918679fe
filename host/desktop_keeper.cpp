// Holds the Wine desktop for a whole test run: one hidden window, a message
// loop, nothing else. Wine's desktop process ends a moment after the last
// program that uses it and is started again by the next one, with that
// program's output. A test's desktop would then hold the test's output open
// for as long as later tests keep it busy, and CTest would wait for it. The
// run's scripts start this program with its output sent nowhere, before any
// test, and the server's end takes it down.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.lpszClassName = L"PradelinDesktopKeeper";
  if (!RegisterClassW(&wc)) return 1;
  // Never shown: it only has to be a window of the desktop.
  if (!CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 1, 1, nullptr, nullptr,
                       instance, nullptr))
    return 1;
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  return 0;
}

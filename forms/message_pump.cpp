#include "forms/message_pump.h"

#include <windows.h>

namespace forms {
namespace {
// Every kind of message a thread can have waiting, with the flags that every
// version of the system knows (QS_ALLINPUT holds newer ones when built for a
// newer system, which older ones refuse).
constexpr UINT kAnyMessage = QS_KEY | QS_MOUSE | QS_RAWINPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT |
                             QS_HOTKEY | QS_SENDMESSAGE;
}  // namespace

void ProcessMessages() {
  // An empty PeekMessage is several wineserver round trips under Wine, and
  // this runs once per display step; asking first is one.
  if (HIWORD(GetQueueStatus(kAnyMessage)) == 0) return;
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace forms

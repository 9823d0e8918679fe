/*
 * Holds one cursor choice for the whole module and sets it at once; windows ask again through
 * ApplyScreenCursor, because the system requests a cursor whenever the mouse moves.
 */
#include "forms/screen_cursor.h"

#include <windows.h>

#include <atomic>

namespace forms {
namespace {
// Atomic because any thread may read it through ScreenCursor.
std::atomic<Cursor> g_cursor{Cursor::Default};
}

void SetScreenCursor(Cursor cursor) {
  g_cursor.store(cursor);
  if (cursor == Cursor::Default) {
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    // Let the window under the mouse choose its own cursor again.
    POINT pt;
    if (GetCursorPos(&pt)) SetCursorPos(pt.x, pt.y);
  } else {
    ApplyScreenCursor();
  }
}

Cursor ScreenCursor() { return g_cursor.load(); }

bool ApplyScreenCursor() {
  switch (g_cursor.load()) {
    case Cursor::HourGlass:
      SetCursor(LoadCursorW(nullptr, IDC_WAIT));
      return true;
    case Cursor::Default:
      break;
  }
  return false;
}

}  // namespace forms

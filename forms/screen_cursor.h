// The screen cursor of the platform's Screen object: while it is not the
// default one, every window of the module shows it.
#pragma once

namespace forms {

enum class Cursor { Default, HourGlass };

// [UI thread] Takes effect at once and on every later cursor request.
void SetScreenCursor(Cursor cursor);
// [any thread]
Cursor ScreenCursor();

// [forms] For WM_SETCURSOR: true when the screen cursor was applied and the
// window must keep its own cursor out.
bool ApplyScreenCursor();

}  // namespace forms

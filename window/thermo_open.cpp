#include "window/thermo_open.h"

#include "window/thermo_window.h"

void OpenThermoWindow(HWND owner, const SharedVarDll& record) {
  // A throwing constructor takes its window and memory with it; the record
  // then lives on only in the caller's hands.
  auto* window = new TThermo(owner, record);
  record->PThermo = window;
  window->Show();
}

// Opening a thermometer window for an instance record.
#pragma once

#include <windows.h>

#include "module/host_records.h"

// [UI thread] Creates the window (its initialisation reads the record), stores
// it in the record and shows it modeless. Throws when the window cannot be
// made; the record is then released by its last owner, never lost.
void OpenThermoWindow(HWND owner, const SharedVarDll& record);

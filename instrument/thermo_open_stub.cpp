/*
 * Each attempt to open the window ends in a std::runtime_error.
 */
#include <stdexcept>

#include "instrument/thermo_open.h"

void OpenThermoWindow(HWND, const SharedVarDll&) { throw std::runtime_error("no window yet"); }

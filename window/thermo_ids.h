// Names of the thermometer window and its controls as other programs see
// them: the window class and each control's child-window identifier, in the
// window's declaration order. Automation and screen readers rely on these.
#pragma once

inline constexpr wchar_t kThermoClassName[] = L"TThermo";

enum ThermoControlId : int {
  kIdErreur = 1001,  // status bar, two panels
  kIdPanel3,
  kIdGroupBox8,
  kIdGroupBox3,
  kIdVal1,
  kIdVaV1,
  kIdEdit1,  // reading in degrees Celsius
  kIdT2,     // end time (masked)
  kIdLabFin,
  kIdAM,     // Power (latching)
  kIdPow1,
  kIdTps,    // simulated time (masked, display only)
  kIdLabT,
  kIdPaus2,
  kIdPause,  // Pause (latching)
  kIdEdit2,  // reading in kelvin
  kIdLabel1,
  kIdBarTher,  // vertical progress bar 0..400
};

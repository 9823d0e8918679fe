// The display of a reading sent by the window's run. [UI thread]
#include <cstdint>

#include "forms/message_pump.h"
#include "window/bar_position.h"
#include "window/thermo_window.h"
#include "module/time_text.h"
#include "base/range_error.h"

namespace {
constexpr float kLowest = -100.0f;
constexpr float kHighest = 300.0f;
constexpr double kKelvinOffset = 273.15;
}  // namespace

void TThermo::WMAffMesTd(WPARAM wParam, LPARAM) {
  if (!PDDllF) return;  // the window is being destroyed
  TVarDll& v = *PDDllF;
  if (wParam > UINT32_MAX) throw RangeError("display value wider than 32 bits");
  v.ri = static_cast<uint32_t>(wParam);
  if (v.r1 > kHighest) v.r1 = kHighest;
  if (v.r1 < kLowest) v.r1 = kLowest;
  // Staged: readers and automation get the values before the send returns,
  // the pixels follow at the form's pace (forms/staged_display.h).
  if (v.r1 > v.r2) {
    BarTher.StagePosition(BarPosition(v.r1));
    Edit1.StageText(FormatReading(v.r1));
    Edit2.StageText(FormatReading(static_cast<float>(v.r1 + kKelvinOffset)));
    v.r2 = v.r1;
  }
  Tps.StageText(SecToStr(v.Dxt2));
  // Lets Power off and Pause be clicked while the run waits in its send.
  forms::ProcessMessages();
}

// The end of a display step: the reading goes to the window, then the shown
// time moves on by one thirtieth of Dt and is compared with the end time.
#include "engine/loop/loop_clock.h"
#include "engine/loop/loop_steps.h"
#include "module/text_ids.h"
#include "module/texts.h"

namespace time_loop {
namespace {

constexpr uint16_t kTextStandardEnd = 224;

}  // namespace

PhaseEnd ShowDisplayStep(RunState& run, RunPort& port) {
  if (port.StopRequested()) return PhaseEnd::kQuietly;
  port.SendDisplay();
  TVarDll& v = run.Var();
  // Repeated addition: the end test sees the accumulated time.
  v.Dxt2 = FiniteTime(v.Dxt2 + DisplayStepSeconds(v));
  v.Dxt = v.Dxt2;
  if (v.Dxt2 > v.Dft) {
    port.ShowStatus(LoadText(kTextStandardEnd));
    run.s1 = LoadText(text_id::kTimeReached);
    return PhaseEnd::kWithMessage;
  }
  return PhaseEnd::kGoOn;
}

}  // namespace time_loop

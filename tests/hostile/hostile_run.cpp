#include "tests/hostile/hostile_run.h"

#include <chrono>

#include "tests/support/guard_zone.h"
#include "host/pump.h"
#include "host/text.h"
#include "module/host_messages.h"
#include "tests/support/process_counters.h"

bool HostileEnd::Says(const std::wstring& message) const {
  for (const auto& p : points)
    if (p.find(L":" + message) != std::wstring::npos) return true;
  return false;
}

std::string HostileEnd::Text() const {
  std::string t = byItself ? "ended by itself" : quietly ? "ended quietly" : "stopped by Power off";
  t += " after " + std::to_string(static_cast<int>(seconds * 1000)) + " ms, " +
       std::to_string(points.size()) + " point lines";
  if (!points.empty()) t += ", last: " + Narrow(points.back().substr(0, 120));
  if (!byItself && !quietly && !unended.empty()) t += "; Power off after: " + unended;
  return t;
}

::testing::AssertionResult RunHostile(Bench& b, int thermo, const std::wstring& endTime,
                                      HostileEnd* out, int bound_ms, int inbr) {
  auto fail = [&](const std::string& what) {
    return ::testing::AssertionFailure() << what << "\n" << b.host.Tail();
  };
  ThermoWindow w;
  if (Wait open = b.Open(thermo, &w, 9, inbr); !open) return fail(open.report);
  GuardZone table(b.table.Var());
  GuardZone schematic(b.schematic.Var());
  GuardZone params(b.params.Var());
  w.TypeEndTime(endTime);
  b.host.Clear();
  const uint32_t idle = ThreadsOfThisProcess();
  const auto t0 = std::chrono::steady_clock::now();
  if (Wait on = b.PowerOn(w); !on) return fail(on.report);
  // A thread snapshot costs more than a journal line: taken now and then only.
  ULONGLONG looked = 0;
  // Bounded by progress: a run that journals thousands of lines goes on as
  // long as lines come, however slow the machine; one that stands still
  // for the bound, or runs away past the count, is stopped by Power off.
  const Wait ended = b.host.UntilProgressing(
      [&] {
        out->byItself = b.host.Count(WM_HOST_RUNSTATE, 0) > 0;
        if (!out->byItself && GetTickCount64() - looked >= 50) {
          looked = GetTickCount64();
          out->quietly = ThreadsOfThisProcess() <= idle;
        }
        return out->byItself || out->quietly;
      },
      bound_ms, "the run's end", kHostileMessageLimit);
  if (!ended) out->unended = ended.report.substr(0, ended.report.find('\n'));
  out->seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (!out->byItself) {
    if (Wait off = b.PowerOff(w); !off) return fail("Power off: " + off.report);
  }
  // Gone, not only out of the kernel: a run still journaling would write
  // into the next case.
  if (Wait gone = PumpUntil([&] { return ThreadsOfThisProcess() <= idle; }, 10000, "the run gone");
      !gone)
    return fail(gone.report);
  PumpFor(20);
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(w.hwnd(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG,
                           static_cast<UINT>(ScaledMs(2000)), &answer))
    return fail("the window does not answer");
  for (const JournalLine& l : b.host.Journal())
    if (l.text.rfind(L"0132;", 0) == 0) out->points.push_back(l.text);
  out->status0 = ReadState(w).status0;
  if (ReadState(w).powerOn) {
    if (Wait off = b.PowerOff(w); !off) return fail("Power off after a quiet end: " + off.report);
  }
  if (!table.Intact()) return fail("written outside the module table");
  if (!schematic.Intact()) return fail("written outside the schematic");
  if (!params.Intact()) return fail("written outside the parameter block");
  if (!b.host.Faults().empty()) return fail("journal buffer faults: " + b.host.Faults()[0]);
  w.Close();
  if (Wait gone = PumpUntil([&] { return !w.IsOpen(); }, 2000, "closed"); !gone)
    return fail(gone.report);
  return ::testing::AssertionSuccess();
}

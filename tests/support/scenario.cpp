/*
 * Turns a case written as data into a run on a bench. PrepareBench fills the parameters and the
 * schematic, then loads and scripts the modules; RunScenario opens the window, performs the
 * actions in order and copies what was seen into an Outcome. A setup error ends the run before the
 * window is opened, while a failed action only stops those after it and the records are still
 * collected. The bench is local to RunScenario, so whatever a test looks at later has to be in the
 * Outcome by then.
 */
#include "tests/support/scenario.h"

#include <algorithm>
#include <set>

#include "host/text.h"
#include "module/host_messages.h"

Scenario Scenario::ThreeComponents() {
  Scenario s;
  s.parts = {{kind::kGround, L"GND", 1, 1, 0, L""},
             {kind::kSource, L"V", 1, 2, 1, L""},
             {kind::kThermometer, L"TH", 1, 2, 1, L""}};
  // Wires name a part by its type followed by its rank, so L"V" of rank 1 is "V1"; pins count from
  // 0.
  s.wires = {{L"V1", 0, L"GND1", 0, false},
             {L"V1", 1, L"TH1", 0, false},
             {L"TH1", 1, L"GND1", 0, false}};
  s.thermometer = L"TH1";
  return s;
}

// Gives the position in `parts`, or -1 when no name matches: for ThreeComponents "TH1" is at 2.
// RunScenario hands this to Open as the component's index, so PrepareBench has to add the parts in
// list order.
int Scenario::ThermometerIndex() const {
  for (size_t i = 0; i < parts.size(); ++i)
    if (parts[i].type + std::to_wstring(parts[i].rank) == thermometer) return static_cast<int>(i);
  return -1;
}

int Outcome::Count(UINT msg, WPARAM wParam) const {
  return static_cast<int>(std::count_if(messages.begin(), messages.end(), [&](const HostMessage& m) {
    return m.msg == msg && m.wParam == wParam;
  }));
}

int Outcome::KernelCount(KitKernelEntry e) const {
  return static_cast<int>(std::count_if(kernel.begin(), kernel.end(),
                                        [e](const KitKernelCall& c) { return c.Entry == e; }));
}

std::vector<KitKernelCall> Outcome::KernelCalls(KitKernelEntry e) const {
  std::vector<KitKernelCall> r;
  std::copy_if(kernel.begin(), kernel.end(), std::back_inserter(r),
               [e](const KitKernelCall& c) { return c.Entry == e; });
  return r;
}

std::vector<std::wstring> Outcome::JournalTexts(LPARAM kind) const {
  std::vector<std::wstring> r;
  for (const JournalLine& j : journal)
    if (j.kind == kind) r.push_back(j.text);
  return r;
}

namespace {

// The window and the stand-ins at the moment a step failed.
std::string Situation(const ThermoState& w, const KernelModule* kernel,
                      const std::vector<ComponentModule*>& modules) {
  std::string s = "window: ";
  if (!w.open) {
    s += "closed";
  } else {
    s += std::string("Power ") + (w.powerOn ? "on" : "off") + ", time \"" + Narrow(w.time) +
         "\", reading \"" + Narrow(w.celsius) + "\", status \"" + Narrow(w.status0) + "\" | \"" +
         Narrow(w.status1) + "\"";
  }
  if (kernel) {
    // Indexed by the entry's value, with slot 0 as filler: the names must keep the order of
    // KitKernelEntry, and an entry added to the loop's range needs a name here.
    static const char* names[] = {"", "CycMat", "MathLock", "Newton", "CalCirLin", "FuncCompo"};
    s += "\nkernel calls:";
    for (int e = kKitCycMat; e <= kKitFuncCompo; ++e)
      s += std::string(" ") + names[e] + " " +
           std::to_string(kernel->Count(static_cast<KitKernelEntry>(e)));
  }
  for (const ComponentModule* m : modules) {
    s += "\n" + Narrow(m->File()) + " calls: RInCompo " +
         std::to_string(m->Calls(kKitRInCompo).size()) + " InitParCompo " +
         std::to_string(m->Calls(kKitInitParCompo).size()) + " CalCompo " +
         std::to_string(m->Calls(kKitCalCompo).size());
  }
  return s + "\n";
}

Wait Fail(const std::string& why) { return {false, why}; }

// Clicks, typing, pumping and closing report success at once; only the waits can fail.
Wait Perform(Bench& b, const ThermoWindow& w, const Act& a, KernelModule* kernel,
             const std::vector<HostMessage>& atStart) {
  switch (a.kind) {
    case Act::kPowerOn:
    // Both kinds send the same click without looking at the state first, so the action list has to
    // know whether Power is on.
    case Act::kPowerOff: w.ClickPower(); return {true, {}};
    case Act::kPause: w.ClickPause(); return {true, {}};
    case Act::kTypeEndTime: w.TypeEndTime(a.text); return {true, {}};
    case Act::kPump: PumpFor(a.value); return {true, {}};
    case Act::kWaitRunState: {
      // With one such message already there at the start, the wait asks for two. `atStart` stays
      // the same for the whole list, so two waits for one value ask for the same count.
      const int before = static_cast<int>(std::count_if(
          atStart.begin(), atStart.end(), [&](const HostMessage& m) {
            return m.msg == WM_HOST_RUNSTATE && m.wParam == static_cast<WPARAM>(a.value);
          }));
      return b.host.WaitForMessage(WM_HOST_RUNSTATE, a.value, a.timeout_ms, before + 1);
    }
    case Act::kWaitJournal: return b.host.WaitForJournal(a.text, a.value, a.timeout_ms);
    case Act::kWaitKernel:
      if (!kernel) return Fail("no kernel to wait for");
      return b.host.Until([&] { return kernel->Count(a.entry) >= a.value; }, a.timeout_ms,
                          std::to_string(a.value) + " kernel calls of entry " +
                              std::to_string(a.entry));
    case Act::kWaitTime:
      return b.host.Until([&] { return w.Time() == a.text; }, a.timeout_ms,
                          "time field \"" + Narrow(a.text) + "\" (shows \"" + Narrow(w.Time()) +
                              "\")");
    case Act::kWaitIdle:
      return b.host.Until([&] { return !w.IsPowerOn(); }, a.timeout_ms, "Power off");
    case Act::kWaitStatus:
      // Searching back from position 0 can match only at the start, which makes this a prefix
      // test; an empty text matches at once.
      return b.host.Until([&] { return w.Status(a.value).rfind(a.text, 0) == 0; }, a.timeout_ms,
                          "status panel " + std::to_string(a.value) + " beginning with \"" +
                              Narrow(a.text) + "\" (shows \"" + Narrow(w.Status(a.value)) +
                              "\")");
    case Act::kClose: w.Close(); return {true, {}};
  }
  return Fail("unknown action");
}

}  // namespace

// Parts go in before wires because wires look them up by name. The first error returns at once and
// leaves on `b` and in `out` what was done so far.
std::string PrepareBench(const Scenario& s, Bench& b, PreparedBench* out) {
  for (auto [i, v] : s.params) b.params.Set(i, v);
  for (const ScenarioPart& p : s.parts) {
    const int i = b.schematic.Add(p.kind, p.type, p.rank, p.pins, p.number);
    if (!p.dependsOn.empty()) b.schematic.DependsOn(i, p.dependsOn);
  }
  for (const ScenarioWire& w : s.wires) {
    const int a = b.schematic.Find(w.a), c = b.schematic.Find(w.b);
    if (a < 0 || c < 0) return "wire names an unknown part: " + Narrow(w.a) + " or " + Narrow(w.b);
    if (w.oneWay) b.schematic.Link(a, w.pinA, c, w.pinB);
    else b.schematic.Wire(a, w.pinA, c, w.pinB);
  }
  out->thermometer = s.ThermometerIndex();
  if (out->thermometer < 0) return "no part named " + Narrow(s.thermometer);

  if (s.modules.empty()) {
    // A set, so that a kind shared by several parts is listed once for the module.
    std::set<uint32_t> kinds;
    for (const ScenarioPart& p : s.parts) kinds.insert(p.kind);
    ComponentModule& m = b.AddComponentModule({kinds.begin(), kinds.end()});
    if (!m.Ok()) return m.Error();
    out->modules.push_back(&m);
  } else {
    for (const ComponentUse& u : s.modules) {
      ComponentModule& m = b.AddComponentModule(u.kinds, u.file);
      if (!m.Ok()) return m.Error();
      b.Script(m, u.script);
      out->modules.push_back(&m);
    }
  }
  if (s.withKernel) {
    out->kernel = &b.AddKernel(s.kernelFile);
    if (!out->kernel->Ok()) return out->kernel->Error();
    out->kernel->Script(s.kernel);
  }
  if (s.withProduct) b.AddProduct();
  // Checked even without `withProduct`, which decides only whether the table gets its entry.
  if (!LoadedProduct().Ok()) return LoadedProduct().Error();
  return {};
}

Outcome RunScenario(const Scenario& s) {
  Outcome out;
  Bench b;
  PreparedBench prep;
  out.report = PrepareBench(s, b, &prep);
  out.thermometerIndex = prep.thermometer;
  // `ok` is still false here, so a setup error reads as a failed case.
  if (!out.report.empty()) return out;
  KernelModule* kernel = prep.kernel;

  b.PElectro(s.lang);
  ThermoWindow w;
  Wait opened = b.Open(static_cast<uint16_t>(out.thermometerIndex), &w, s.lang);
  out.ok = opened.ok;
  out.report = opened.report;
  // Taken after Open, so that messages sent while opening do not satisfy a later wait for a run
  // state.
  const auto atStart = b.host.HostMessages();
  // A failed Open leaves `ok` false and skips every action.
  for (size_t i = 0; out.ok && i < s.actions.size(); ++i) {
    Wait r = Perform(b, w, s.actions[i], kernel, atStart);
    if (!r.ok) {
      out.ok = false;
      out.report = "action " + std::to_string(i) + ": " + r.report;
    }
  }

  // Read before the report is built, which quotes this same state.
  out.window = ReadState(w);
  if (!out.ok) out.report += "\n" + Situation(out.window, kernel, prep.modules);
  out.messages = b.host.HostMessages();
  out.journal = b.host.Journal();
  out.faults = b.host.Faults();
  if (kernel) out.kernel = kernel->Calls();
  // Appended one module after another, so the order of calls between two modules cannot be read
  // from this list.
  for (ComponentModule* m : prep.modules) {
    auto c = m->Calls();
    out.components.insert(out.components.end(), c.begin(), c.end());
  }
  return out;
}

// One end-to-end case written as data: the circuit, the module and kernel
// scripts, the parameters and the user's actions go in; everything the host,
// the window, the modules and the kernel saw comes out.
//
//   Scenario s = Scenario::ThreeComponents();
//   s.kernel.Temperature(s.ThermometerIndex(), 21.5);
//   s.actions = {Act::TypeEndTime(L"00:00:00:350000"), Act::PowerOn(),
//                Act::WaitRunState(0, 5000)};
//   Outcome o = RunScenario(s);
//   ASSERT_TRUE(o.ok) << o.report;
//   EXPECT_EQ(o.window.status0.substr(0, 4), L"End ");
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/bench.h"

struct ScenarioPart {
  uint32_t kind = 0;
  std::wstring type;
  uint16_t rank = 1;
  uint16_t pins = 2;
  uint16_t number = 1;    // RNumCompo; 0 for a ground point
  std::wstring dependsOn; // ADonne[1]
};

// Pin `pinA` of part `a` and pin `pinB` of part `b` (names like "V1"),
// linked both ways unless `oneWay`; a pin keeps a link it already has.
struct ScenarioWire {
  std::wstring a;
  int pinA = 0;
  std::wstring b;
  int pinB = 0;
  bool oneWay = false;
};

struct ComponentUse {
  std::vector<uint32_t> kinds;
  std::wstring file = L"fake_component.dll";
  ComponentScript script;
};

struct Act {
  enum Kind {
    kPowerOn,       // click Power (no wait)
    kPowerOff,      // click Power (no wait)
    kPause,         // click Pause
    kTypeEndTime,   // text
    kPump,          // value ms
    kWaitRunState,  // value: wParam; waits for one more than seen before the action list began
    kWaitJournal,   // text prefix, value kind
    kWaitKernel,    // value calls of entry `entry`
    kWaitTime,      // the time field shows text
    kWaitIdle,      // Power shows off
    kWaitStatus,    // status panel `value` begins with text
    kClose,         // WM_CLOSE
  } kind = kPump;
  int value = 0;
  std::wstring text;
  int timeout_ms = 5000;
  KitKernelEntry entry = kKitNewton;

  static Act PowerOn() { return Make(kPowerOn); }
  static Act PowerOff() { return Make(kPowerOff); }
  static Act Pause() { return Make(kPause); }
  static Act TypeEndTime(std::wstring t) { return Make(kTypeEndTime, 0, std::move(t)); }
  static Act Pump(int ms) { return Make(kPump, ms); }
  static Act WaitRunState(int w, int timeout = 5000) {
    return Make(kWaitRunState, w, L"", timeout);
  }
  static Act WaitJournal(std::wstring prefix, int kind, int timeout = 5000) {
    return Make(kWaitJournal, kind, std::move(prefix), timeout);
  }
  static Act WaitKernel(KitKernelEntry e, int calls, int timeout = 5000) {
    return Make(kWaitKernel, calls, L"", timeout, e);
  }
  static Act WaitTime(std::wstring t, int timeout = 5000) {
    return Make(kWaitTime, 0, std::move(t), timeout);
  }
  static Act WaitIdle(int timeout = 5000) { return Make(kWaitIdle, 0, L"", timeout); }
  static Act WaitStatus(int panel, std::wstring prefix, int timeout = 5000) {
    return Make(kWaitStatus, panel, std::move(prefix), timeout);
  }
  static Act Close() { return Make(kClose); }

 private:
  static Act Make(Kind k, int v = 0, std::wstring t = {}, int timeout = 5000,
                  KitKernelEntry e = kKitNewton) {
    Act a;
    a.kind = k;
    a.value = v;
    a.text = std::move(t);
    a.timeout_ms = timeout;
    a.entry = e;
    return a;
  }
};

struct Scenario {
  std::vector<ScenarioPart> parts;
  std::vector<ScenarioWire> wires;
  std::wstring thermometer;  // the part the window measures
  // Modules serving the kinds; empty: fake_component.dll with the default
  // script for every kind of `parts`.
  std::vector<ComponentUse> modules;
  bool withKernel = true;
  std::wstring kernelFile = L"fake_kernel.dll";
  KernelScript kernel;
  bool withProduct = true;  // the "pradelin.dll" table entry
  std::vector<std::pair<int, double>> params;  // over ParamBlock's defaults
  uint16_t lang = 9;
  std::vector<Act> actions;

  // GND1 (ground point), V1 (source) and TH1 (thermometer) in one loop.
  static Scenario ThreeComponents();
  int ThermometerIndex() const;
};

struct Outcome {
  bool ok = false;
  std::string report;  // the failed step with the host's log tail
  int thermometerIndex = -1;
  std::vector<HostMessage> messages;  // host protocol messages only
  std::vector<JournalLine> journal;
  std::vector<std::string> faults;    // journal-buffer protocol faults
  ThermoState window;                 // after the last action
  std::vector<KitKernelCall> kernel;
  std::vector<KitComponentCall> components;  // every module's calls, module by module

  int Count(UINT msg, WPARAM wParam) const;
  int KernelCount(KitKernelEntry e) const;
  std::vector<KitKernelCall> KernelCalls(KitKernelEntry e) const;
  // Texts of the journal lines of `kind`, in order.
  std::vector<std::wstring> JournalTexts(LPARAM kind) const;
};

// What PrepareBench loaded for a case.
struct PreparedBench {
  int thermometer = -1;
  std::vector<ComponentModule*> modules;
  KernelModule* kernel = nullptr;
};

// [UI thread] Builds the schematic, the parameters and the module table of
// the case on `b`, with the modules loaded and scripted. Returns an error
// text, empty on success. The product is not called yet.
std::string PrepareBench(const Scenario& s, Bench& b, PreparedBench* out);

// [UI thread] Runs the case on a fresh bench; the bench powers off and
// closes the window afterwards.
Outcome RunScenario(const Scenario& s);

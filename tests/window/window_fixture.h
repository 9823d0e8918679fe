// An in-process thermometer window over a three-component loop, with a
// recording host window. Every wait pumps messages and is bounded.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>

#include "host/kinds.h"
#include "host/module_table.h"
#include "host/schematic.h"
#include "run/cal_mesure.h"
#include "run/run_control.h"
#include "window/thermo_open.h"
#include "window/thermo_window.h"
#include "module/dyn_array.h"
#include "module/module_state.h"
#include "host/pump.h"
#include "host/wait_scale.h"
#include "host/host_window.h"

// The kit's bounded wait for the conditions these tests name in the assertion
// itself: `timeoutMs` is nominal, the wait lasts ScaledMs of it.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  return static_cast<bool>(PumpUntil(done, timeoutMs, "the condition"));
}

inline uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const HDC screen = GetDC(nullptr);
    if (!screen) GTEST_SKIP() << "no display";
    ReleaseDC(nullptr, screen);
    module::SetHostWnd(host.hwnd());
    module::SetLangNum(9);
    // THERMO4 in a loop with a ground and a source, served by the kit's
    // stand-ins, so that a run started by Power goes on until Power off.
    schematic.Add(kind::kThermometer, L"THERMO", 4, 2);
    schematic.Add(kind::kGround, L"GND", 1, 1, 0);
    schematic.Add(kind::kSource, L"V", 1, 2);
    schematic.Wire(2, 0, 1, 0);
    schematic.Wire(2, 1, 0, 0);
    schematic.Wire(0, 1, 1, 0);
    const HMODULE components = LoadLibraryW(L"fake_component.dll");
    ASSERT_NE(components, nullptr);
    for (uint32_t k : {kind::kThermometer, kind::kGround, kind::kSource}) table.Add(L"", components, k);
    module::SetKernelLib(LoadLibraryW(L"fake_kernel.dll"));
    params.SetLength(20);
    params[1] = 3.0;
    params[9] = 1.0;
    record = Open();
    window = record->PThermo;
    ASSERT_NE(window, nullptr);
    host.Clear();
  }

  void TearDown() override {
    // Leave no window or run behind for the next test.
    for (auto& r : opened) {
      if (auto rec = r.lock(); rec && rec->PThermo && IsWindow(rec->PThermo->Handle())) {
        if (rec->PThermo->AM.Down()) SendMessageW(rec->PThermo->AM.Handle(), BM_CLICK, 0, 0);
        if (rec->PThermo->Run) PumpUntil([&] { return rec->PThermo->Run->Ended(); }, 3000);
        DestroyWindow(rec->PThermo->Handle());
      }
    }
    PumpFor(20);
  }

  SharedVarDll Open() {
    auto rec = std::make_shared<TVarDll>();
    rec->INbrComposant = schematic.LastIndex();
    rec->PA = schematic.Var();
    rec->PD = table.Var();
    rec->Parms = params.Var();
    rec->IPosDroit = 0;
    OpenThermoWindow(nullptr, rec);
    opened.push_back(rec);
    return rec;
  }

  // Makes the window look as after Power on and starts a run with `body`.
  std::shared_ptr<RunControl> StartBody(TCalMesure::Body body) {
    window->AM.SetDown(true);
    window->Pause.SetEnabled(true);
    window->Run = TCalMesure::Create(record, window->Handle(), nullptr, std::move(body));
    return window->Run;
  }

  void ClickPower() { SendMessageW(window->AM.Handle(), BM_CLICK, 0, 0); }
  void ClickPause() { SendMessageW(window->Pause.Handle(), BM_CLICK, 0, 0); }

  size_t Count(UINT msg, WPARAM w) const {
    size_t n = 0;
    for (const auto& m : host.HostMessages()) n += (m.msg == msg && m.wParam == w);
    return n;
  }

  HostWindow host;
  Schematic schematic;
  ModuleTable table;
  DynArray<double> params;
  SharedVarDll record;
  TThermo* window = nullptr;
  std::vector<std::weak_ptr<TVarDll>> opened;
};

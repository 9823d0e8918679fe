// A run's display step against its floor, side by side in one process. Per
// display step both runs make, on a real measuring thread, the kernel calls
// with one lock wait each (one Newton, then FuncCompo twice per branch),
// their lookups, and one synchronous WM_AFFMESTD. The floor sends to a window
// that does nothing; the real run to the thermometer window. Runs alternate,
// so that drift of the machine falls on both. Figures only.
#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "tests/support/bench_timing.h"
#include "engine/kernel_entries.h"
#include "engine/peer_entries.h"
#include "module/time_text.h"
#include "module/host_messages.h"
#include "tests/window/window_fixture.h"

// The executable is its own kernel: trivial entries and a real mutex, so that
// the step costs what the rules make it cost and nothing else.
extern "C" __declspec(dllexport) bool Newton(TBlockPar*) { return false; }
extern "C" __declspec(dllexport) bool FuncCompo(TBlockPar*, uint16_t, int32_t, TI*, double* iq, int32_t,
                                                bool, wchar_t*, int32_t, int16_t* Ok) {
  if (iq) *iq += 1.0;
  if (Ok) *Ok = 1;
  return false;
}
extern "C" __declspec(dllexport) uint64_t MathLock() {
  static HANDLE h = CreateMutexW(nullptr, FALSE, nullptr);
  return reinterpret_cast<uint64_t>(h);
}

namespace {

LRESULT CALLBACK SinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_AFFMESTD) return 0;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeSink() {
  static const ATOM cls = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = SinkProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PradelinBenchSink";
    return RegisterClassW(&wc);
  }();
  (void)cls;
  return CreateWindowExW(0, L"PradelinBenchSink", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// One display step's kernel work, as the time loop's Newton way makes it.
// A lock not obtained ends the run's thread: the bench then sees fewer steps sent.
void KernelStep(TCalMesure& r, BenchLockWaits& waits, HANDLE lock, int branches, wchar_t* ano,
                int16_t& ok) {
  if (!waits.Take(lock)) throw std::runtime_error("kernel lock not obtained");
  if (auto newton = LookUpKernelEntry<NewtonFn>("Newton")) newton(&r.BlkPar);
  ReleaseMutex(lock);
  auto func = LookUpKernelEntry<FuncCompoFn>("FuncCompo");
  for (uint16_t op : {uint16_t{5}, uint16_t{6}}) {
    for (int b = 0; b < branches; ++b) {
      ano[0] = 0;
      if (!waits.Take(lock)) throw std::runtime_error("kernel lock not obtained");
      TBlockPar copy = r.BlkPar;
      if (func) func(&copy, op, b, nullptr, &r.iq, b, true, ano, kAnoUnits, &ok);
      ReleaseMutex(lock);
    }
  }
}

}  // namespace

class DisplayStepBench : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    if (IsSkipped()) return;
    module::SetKernelLib(GetModuleHandleW(nullptr));
    sink = MakeSink();
    ASSERT_NE(sink, nullptr);
  }
  void TearDown() override {
    if (sink) DestroyWindow(sink);
    WindowFixture::TearDown();
  }

  // Microseconds per display step of a run of `steps` steps that reports to `target`.
  double TimeRun(HWND target, int branches, int steps) {
    record->r2 = -273.15f;
    double us = 0;
    int sent = 0;
    window->AM.SetDown(true);
    auto run = TCalMesure::Create(record, target, nullptr, [&](TCalMesure& r) {
      const HANDLE lock = reinterpret_cast<HANDLE>(MathLock());
      BenchLockWaits waits;
      std::vector<wchar_t> ano(kAnoUnits);
      int16_t ok = 0;
      r.VTp2.SetLength(1);
      const auto t0 = BenchClock::now();
      for (int k = 0; k < steps; ++k) {
        KernelStep(r, waits, lock, branches, ano.data(), ok);
        r.VTp2[0] = -50.0 + k * 0.25;  // rising: every control changes every step
        r.PDDllT->Dxt2 = (k + 1) * 0.1;
        r.SendDisplay();
        ++sent;
      }
      us = MicrosSince(t0) / steps;
    });
    EXPECT_TRUE(PumpUntil([&] { return run->Ended(); }, 120000));
    window->AM.SetDown(false);
    EXPECT_EQ(sent, steps);
    return us;
  }

  void Compare(int branches, int steps, int rounds) {
    double floorSum = 0, realSum = 0;
    std::vector<double> ratios;
    for (int i = 0; i < rounds; ++i) {
      // Which goes first alternates too: a machine slowing down falls on both.
      const bool floorFirst = i % 2 == 0;
      const double a = TimeRun(floorFirst ? sink : window->Handle(), branches, steps);
      const double b = TimeRun(floorFirst ? window->Handle() : sink, branches, steps);
      const double f = floorFirst ? a : b, w = floorFirst ? b : a;
      std::printf("  %4d branches, round %2d: floor %9.1f us/step, thermometer window %9.1f us/step, ratio %.3f\n",
                  branches, i + 1, f, w, Ratio(w, f));
      floorSum += f;
      realSum += w;
      ratios.push_back(Ratio(w, f));
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("%4d branches: floor %.1f us/step, with the window %.1f us/step, ratio %.3f, median round %.3f "
                "(goal <= 1.2)\n",
                branches, floorSum / rounds, realSum / rounds, Ratio(realSum, floorSum), ratios[ratios.size() / 2]);
    std::fflush(stdout);
    // The window shows what the last step sent.
    EXPECT_EQ(window->Tps.Text(), SecToStr(steps * 0.1));
    EXPECT_EQ(window->Edit1.Text(), FormatReading(static_cast<float>(-50.0 + (steps - 1) * 0.25)));
  }

  HWND sink = nullptr;
};

TEST_F(DisplayStepBench, TenBranches) { Compare(10, 300, 10); }

TEST_F(DisplayStepBench, AThousandBranches) { Compare(1000, 10, 4); }

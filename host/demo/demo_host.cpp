// Stand-in for the host simulator: loads Pradelin.dll with the stand-in
// component modules and kernel, opens a thermometer over a circuit file and
// prints what the module tells the host.
//
//   demo_host.exe <circuit> [--seconds N] [--power] [--screenshot file.png] [--lang N]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/demo/screenshot.h"
#include "host/kit/bench.h"
#include "host/kit/circuit_file.h"
#include "host/kit/text.h"
#include "module/host_messages.h"

namespace {

struct Options {
  std::wstring circuit;
  double seconds = -1;  // run until the window is closed
  bool power = false;
  std::wstring screenshot;
  uint16_t lang = 9;
};

// A value option given last without its value matches no branch and fails, as does a second
// circuit name. Without a circuit the result is false too.
bool ParseOptions(int argc, wchar_t** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    if (a == L"--seconds" && i + 1 < argc) o->seconds = _wtof(argv[++i]);
    else if (a == L"--power") o->power = true;
    else if (a == L"--screenshot" && i + 1 < argc) o->screenshot = argv[++i];
    else if (a == L"--lang" && i + 1 < argc) o->lang = static_cast<uint16_t>(_wtoi(argv[++i]));
    else if (o->circuit.empty() && a.rfind(L"--", 0) != 0) o->circuit = a;
    else return false;
  }
  return !o->circuit.empty();
}

void Print(const std::string& s) {
  std::fputs(s.c_str(), stdout);
  std::fputc('\n', stdout);
  // Flushing makes each line appear at once even when the output goes to a pipe or file.
  std::fflush(stdout);
}

// The first byte is the length and the text follows: 3, 'a', 'b', 'c' gives "abc". A zeroed buffer
// gives an empty string.
std::string Pascal(const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// Returns 2 for an unreadable circuit, 3 for a failed set-up, 4 when no window opened and 0
// otherwise; wmain adds 1 for usage and 5 for an exception.
int Run(const Options& opt) {
  CircuitFile file = ReadCircuitFile(opt.circuit);
  if (!file.error.empty()) {
    Print("circuit: " + file.error);
    return 2;
  }
  Bench bench;
  // Both handlers are installed before PrepareBench so that messages arriving during set-up are
  // printed too. Journal messages are left out here because onJournal prints their text.
  bench.host.onMessage = [](const HostMessage& m) {
    if (m.msg != WM_HOST_GETBUFFER && m.msg != WM_HOST_JOURNAL && m.msg != WM_HOST_FREEBUFFER)
      Print("host: " + DescribeMessage(m));
  };
  bench.host.onJournal = [](const JournalLine& j) {
    Print("journal [" + std::to_string(j.kind) + "]: " + Narrow(j.text) +
          (j.fault.empty() ? "" : "  FAULT: " + j.fault));
  };
  PreparedBench prep;
  if (std::string e = PrepareBench(file.scenario, bench, &prep); !e.empty()) {
    Print("set-up: " + e);
    return 3;
  }
  ProductDll& dll = LoadedProduct();

  bench.PElectro(opt.lang);
  wchar_t caption[64] = {};
  HBITMAP bitmap = nullptr;
  dll.GetMenuCompo(caption, 64, &bitmap, opt.lang);
  Print("menu: " + Narrow(caption) + (bitmap ? " (with bitmap)" : " (no bitmap)"));
  dll.SupImage(&bitmap);
  // Each buffer holds the length byte plus the 255 characters announced as its capacity.
  uint8_t id[5][256] = {};
  dll.Identity(id[0], 255, id[1], 255, id[2], 255, id[3], 255, id[4], 255);
  Print("identity: " + Pascal(id[0]) + " / " + Pascal(id[1]) + " / " + Pascal(id[2]) + " / " +
        Pascal(id[3]) + " / " + Pascal(id[4]));

  ThermoWindow w;
  if (Wait r = bench.Open(static_cast<uint16_t>(prep.thermometer), &w, opt.lang); !r.ok) {
    Print("ChangeCompo: " + r.report);
    return 4;
  }
  Print("window: " + Narrow(w.Caption()));
  // The end time is typed before the power click so that the run starts with it.
  if (!file.endTime.empty()) w.TypeEndTime(file.endTime);
  if (opt.power) w.ClickPower();

  const ULONGLONG start = GetTickCount64();
  // The picture is taken halfway through a timed run, but after 1.5 seconds at the latest: 2
  // seconds gives 1000 ms, 10 seconds gives 1500 ms.
  const ULONGLONG shotAt = start + static_cast<ULONGLONG>(
                                       opt.seconds > 0 ? std::min(opt.seconds * 500.0, 1500.0)
                                                       : 1500.0);
  // Without a file name the picture counts as already taken.
  bool shot = opt.screenshot.empty();
  while (w.IsOpen()) {
    PumpFor(20);
    const ULONGLONG now = GetTickCount64();
    // The window may have been closed while messages were pumped, so it is checked again before
    // its handle is used.
    if (!shot && now >= shotAt && w.IsOpen()) {
      const std::string e = SaveWindowPng(w.hwnd(), opt.screenshot);
      Print(e.empty() ? "screenshot: " + Narrow(opt.screenshot) : "screenshot: " + e);
      shot = true;
    }
    // With the default of -1 this never breaks, and only closing the window ends the loop.
    if (opt.seconds >= 0 && now - start >= static_cast<ULONGLONG>(opt.seconds * 1000)) break;
  }
  if (w.IsOpen()) {
    Print("reading: " + Narrow(w.Celsius()) + " C, " + Narrow(w.Kelvin()) + " K at " +
          Narrow(w.Time()) + "; status: " + Narrow(w.Status(0)));
    // The readings are printed before this point, while the window still exists. Power goes off
    // first, and pumping gives the run time to stop before the window closes.
    if (w.IsPowerOn()) w.ClickPower();
    PumpFor(100);
    w.Close();
    PumpFor(50);
  }
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Options opt;
  if (!ParseOptions(argc, argv, &opt)) {
    Print("usage: demo_host.exe <circuit> [--seconds N] [--power] [--screenshot file.png] [--lang N]");
    return 1;
  }
  try {
    // When Run throws, its Bench is destroyed during unwinding, so windows are closed before the
    // error is printed.
    return Run(opt);
  } catch (const std::exception& e) {
    Print(std::string("demo_host: ") + e.what());
    return 5;
  }
}

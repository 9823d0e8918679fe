// Mutated netlists, seeded: each is either refused with a message that names
// its line (the host's exit 2), or measured through Pradelin.dll to an end
// whose exit status is true: 0 only when every window's run sent "Time
// reached" and shows its last display step; none crashes or outlasts its
// bound. The first cases of each kind also run through netlist_host.exe,
// whose exit status must be the same. PRADELIN_BAD_INPUT_SEED replays a run, PRADELIN_BAD_INPUT_CASES
// sets the count.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/bench_timing.h"
#include "host/env_number.h"
#include "tests/support/seeded_rng.h"
#include "host/text.h"
#include "host/wait_scale.h"
#include "sim/netlist/netlist_run.h"
#include "sim/netlist/netlist_run_journal.h"
#include "tests/netlist/host_process.h"

namespace {

constexpr int kRunMs = 1000;  // nominal bound of one run: a case runs a few display steps
// Cases also run through netlist_host.exe, whose exit status must agree.
constexpr int kThroughTheHost = 12;

const char* const kBases[] = {
    "* heater\nV1 1 0 12\nR1 1 0 100 alpha=0 rth=40 cth=0.5\n.thermometer TH1 R1\n.step 0.5\n.tend 1\n.end\n",
    "V1 1 0 5\nR1 1 2 100 rth=20 cth=0.1\nD1 2 0 is=1e-14 n=1\n.thermometer TH1 R1\n.step 0.5\n.tend 1\n",
    "V1 1 0 12\nR1 1 0 100 rth=40 cth=0.5\nR2 1 0 50 rth=10 cth=2\n.thermometer TH1 R1\n"
    ".thermometer TH2 R2\n.step 0.25\n.tend 0.5\n",
    "V1 1 0 100\nR1 1 2 100 rth=5 cth=1\nC1 2 0 10m\n.thermometer TH1 R1\n.step 0.5\n.tend 1 ; s\n.journal 0\n",
    "I1 0 1 0.1\nR1 1 0 100 alpha=0.004 rth=40 cth=0.5\n.thermometer TH1 R1\n.ambient 25\n.step 0.5\n"
    ".tend 1\n.newton 20\n.substeps 8\n",
};

const char* const kWords[] = {"0",    "-1",  "1e9", "abc",   "4k7",    "nan", "inf", "0.25", "100",
                              "2",    "1meg", "10u", "-0",   "1e400",  "",    "R1",  "TH1",  "gnd",
                              "rth=", "alpha=-1", "n=0", "is=-1", ".tend", ";",   "*",   "+",    "x=1"};
const char* const kCards[] = {".newton 0", ".newton 1", ".substeps 1", ".step 1e9", ".tend 0", ".tend 0.1",
                              ".journal 0", ".journal 2", ".linear",   ".ambient -300", ".param 1 0",
                              ".param 9 1", ".thermometer TH9 R1", "R9 1 0 0", "C9 1 0 -1m", "V9 1 1 3",
                              "I9 1 0 1", "R8 5 6 10", ".end", "+ 1", "D9 1 0 n=-1", ".tol 1"};
const char kBytes[] = {'\0', '\r', '\t', ';', '*', '+', '=', 'x', '-', '\xb5', '\xff', ' ', '\n'};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t nl = text.find('\n', at);
    lines.push_back(text.substr(at, nl == std::string::npos ? std::string::npos : nl - at));
    at = nl == std::string::npos ? text.size() : nl + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

std::string Mutated(SeededRng& rng) {
  std::vector<std::string> lines = Lines(kBases[rng.Below(static_cast<int>(std::size(kBases)))]);
  const int n = rng.Int(1, 3);
  for (int m = 0; m < n && !lines.empty(); ++m) {
    const size_t at = static_cast<size_t>(rng.Below(static_cast<int>(lines.size())));
    switch (rng.Below(7)) {
      case 0: lines.erase(lines.begin() + static_cast<long>(at)); break;
      case 1: lines.insert(lines.begin() + static_cast<long>(at), lines[at]); break;
      case 2: std::swap(lines[at], lines[static_cast<size_t>(rng.Below(static_cast<int>(lines.size())))]); break;
      case 3: {
        // One word of the line for another.
        std::vector<std::string> w;
        std::string cur;
        for (char c : lines[at] + " ") {
          if (c == ' ') {
            if (!cur.empty()) w.push_back(cur);
            cur.clear();
          } else {
            cur += c;
          }
        }
        if (w.empty()) break;
        w[static_cast<size_t>(rng.Below(static_cast<int>(w.size())))] = kWords[rng.Below(static_cast<int>(std::size(kWords)))];
        std::string l;
        for (const std::string& x : w) l += (l.empty() ? "" : " ") + x;
        lines[at] = l;
        break;
      }
      case 4: lines.insert(lines.begin() + static_cast<long>(at), kCards[rng.Below(static_cast<int>(std::size(kCards)))]); break;
      case 5: lines[at].resize(static_cast<size_t>(rng.Below(static_cast<int>(lines[at].size()) + 1))); break;
      default:
        lines[at].insert(static_cast<size_t>(rng.Below(static_cast<int>(lines[at].size()) + 1)), 1,
                         kBytes[rng.Below(static_cast<int>(std::size(kBytes)))]);
    }
  }
  return Joined(lines);
}

// "line N: ..." with N a line of the text; or a refusal of the netlist as a
// whole, which names what it lacks.
std::string BadRefusal(const std::string& error, const std::string& text) {
  if (error.rfind("no ", 0) == 0) return "";
  unsigned line = 0;
  int used = 0;
  if (std::sscanf(error.c_str(), "line %u: %n", &line, &used) != 1 || used == 0)
    return "not line-numbered: " + error;
  const size_t lines = Lines(text).size() + 1;
  if (line < 1 || line > lines) return "line " + std::to_string(line) + " of " + std::to_string(lines) + ": " + error;
  return "";
}

std::string Visible(const std::string& text) {
  std::string s;
  for (unsigned char c : text) {
    if (c == '\n' || (c >= 32 && c < 127)) s += static_cast<char>(c);
    else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02x", c);
      s += b;
    }
  }
  return s;
}

// What a measured case broke; empty when its status is true.
std::string Measured(const Netlist& net, int* status) {
  NetlistRun run(net);
  if (std::string e = run.Open(); !e.empty()) {
    *status = net_exit::kSetUp;
    return "set-up failed: " + e;
  }
  const bool stopped = run.RunToEnd(kRunMs);
  std::vector<NetEnd> ends;
  for (size_t k = 0; k < run.Count(); ++k) ends.push_back(run.End(k));
  *status = stopped ? ExitStatus(ends) : net_exit::kTimeOut;
  if (*status != net_exit::kGood) return "";
  // A good status, checked against what the windows and the journal show.
  for (size_t k = 0; k < run.Count(); ++k) {
    const ThermoWindow& w = run.Window(k);
    if (w.IsPowerOn()) return "status 0 with window " + std::to_string(k) + " still on";
    if (w.Status(0).rfind(L"End ", 0) != 0) return "status 0, but panel 0 says " + Narrow(w.Status(0));
    if (run.JournalOn() && !IsEndText(run.EndMessage(k), L"Time reached"))
      return "status 0, but the end line says " + Narrow(run.EndMessage(k));
  }
  return "";
}

TEST(BadInput, EveryMutatedNetlistIsRefusedByLineOrEndsWithATrueStatus) {
  const uint64_t seed = EnvSeed("PRADELIN_BAD_INPUT_SEED", FreshSeed());
  const int cases = static_cast<int>(EnvNumber("PRADELIN_BAD_INPUT_CASES", 200));
  int refused = 0, measured = 0, good = 0, timedOut = 0, throughHost = 0;
  const auto start = BenchClock::now();
  for (int n = 0; n < cases; ++n) {
    SeededRng rng(SeededRng::CaseSeed(seed, static_cast<uint64_t>(n)));
    const std::string text = Mutated(rng);
    const NetlistRead read = ParseNetlist(text, true);  // as the program reads its file
    const std::string label = "case " + std::to_string(n) + " of PRADELIN_BAD_INPUT_SEED=" + std::to_string(seed) +
                              ":\n" + Visible(text);
    if (!read.error.empty()) {
      ++refused;
      EXPECT_EQ(BadRefusal(read.error, text), "") << label;
      if (refused <= kThroughTheHost) {
        const std::wstring folder = CaseFolder(L"netlist_bad_input");
        const HostOutput out =
            RunNetlistHost(L"\"" + WriteCaseFile(folder, L"refused.cir", text) + L"\"", folder, 60000);
        EXPECT_EQ(out.exit, static_cast<unsigned long>(net_exit::kBadNetlist)) << label << "\n" << out.out;
        EXPECT_NE(out.out.find(read.error), std::string::npos) << label << "\n" << out.out;
      }
      continue;
    }
    ++measured;
    const auto began = BenchClock::now();
    int status = -1;
    EXPECT_EQ(Measured(read.net, &status), "") << label;
    // The run's bound, its end lines' wait and the windows' close, scaled.
    EXPECT_LT(MillisSince(began), ScaledMs(kRunMs + 8000)) << label;
    good += status == net_exit::kGood;
    timedOut += status == net_exit::kTimeOut;
    if (status == net_exit::kTimeOut || throughHost >= kThroughTheHost) continue;
    ++throughHost;
    const std::wstring folder = CaseFolder(L"netlist_bad_input");
    const std::wstring file = WriteCaseFile(folder, L"case.cir", text);
    const HostOutput out = RunNetlistHost(L"\"" + file + L"\" --timeout 2", folder, kRunMs + 60000);
    ASSERT_TRUE(out.finished) << label << "\n" << out.out;
    EXPECT_EQ(static_cast<int>(out.exit), status) << label << "\n" << out.out;
  }
  std::printf("%d mutated netlists: %d refused by line, %d measured (%d ended by time, %d past the bound) in %.1f s; "
              "the first %d of each also through netlist_host.exe\n",
              cases, refused, measured, good, timedOut, MillisSince(start) / 1000, kThroughTheHost);
}

}  // namespace

/*
 * Turns the command line into HostOptions in two passes: the first looks only for a help request,
 * the second reads the options and the netlist's name and ends at the first error. The parsers of
 * seconds, pace and language return an empty text or a full message, which ParseHostOptions hands
 * on unchanged. An option not given leaves its field at the struct's default. The output name is
 * derived last, when the netlist is known.
 */
#include "sim/app/netlist_host_options.h"

#include <cmath>
#include <cwchar>

#include "host/text.h"

namespace {

// The languages of the module's string table (Windows primary language
// identifiers); LoadText would take any other number for English.
constexpr uint16_t kLanguages[] = {1, 4, 7, 9, 10, 12, 13, 16, 17, 22, 25, 33, 57};
constexpr double kLongestSeconds = 86400;  // a day: what a tick count holds, whatever the scale
constexpr int kLongestPaceMs = 10000;

// The whole text as a finite number.
bool Number(const std::wstring& text, double* v) {
  if (text.empty()) return false;
  wchar_t* end = nullptr;
  *v = std::wcstod(text.c_str(), &end);
  // wcstod stops at the first character it cannot use, so "5s" fails the comparison with the
  // text's end; "inf" and "nan" parse whole and fail isfinite.
  return end == text.c_str() + text.size() && std::isfinite(*v);
}

std::string Seconds(const std::string& option, const std::wstring& text, bool zeroToo, double* v) {
  // v points straight at the option's field, and Number writes it before the range is tested, so
  // after an error the options hold the refused value and must not be used.
  if (!Number(text, v) || *v < 0 || (!zeroToo && *v == 0) || *v > kLongestSeconds)
    return option + " " + Narrow(text) + ": give a number of seconds " + (zeroToo ? "from 0" : "above 0") +
           " to 86400";
  return "";
}

std::string Pace(const std::wstring& text, int* ms) {
  double v = 0;
  // The range is tested on the double, before the cast to int. "1e3" passes as 1000, "2.5" fails
  // the floor test.
  if (!Number(text, &v) || v < 0 || v > kLongestPaceMs || v != std::floor(v))
    return "--pace " + Narrow(text) + ": give a whole number of milliseconds from 0 to 10000";
  *ms = static_cast<int>(v);
  return "";
}

std::string Language(const std::wstring& text, uint16_t* lang) {
  double v = 0;
  // Compared as a double, not narrowed first: 65545 cast to uint16_t would become 9 and pass.
  if (Number(text, &v))
    for (uint16_t l : kLanguages)
      if (v == l) {
        *lang = l;
        return "";
      }
  return "--lang " + Narrow(text) +
         ": give one of the module's languages 1, 4, 7, 9, 10, 12, 13, 16, 17, 22, 25, 33, 57";
}

}  // namespace

std::string ParseHostOptions(int argc, wchar_t** argv, HostOptions* o) {
  // Help wins wherever it stands, even behind a bad option or in the place of a value, as in
  // "--out -h".
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    if (a == L"--help" || a == L"-h") {
      o->help = true;
      return "";
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    const bool valued = a == L"--out" || a == L"--hold" || a == L"--pace" || a == L"--timeout" || a == L"--lang";
    // Must come before the branches below, which read argv[++i] without a test of their own.
    if (valued && i + 1 >= argc) return Narrow(a) + " needs a value";
    std::string e;
    if (a == L"--out") {
      o->out = argv[++i];
      if (o->out.empty()) e = "--out needs a file name";
    } else if (a == L"--hold") {
      e = Seconds("--hold", argv[++i], true, &o->hold);
    } else if (a == L"--pace") {
      e = Pace(argv[++i], &o->pace);
    } else if (a == L"--timeout") {
      e = Seconds("--timeout", argv[++i], false, &o->timeout);
    } else if (a == L"--lang") {
      e = Language(argv[++i], &o->lang);
    } else if (a == L"--no-error") {
      o->errors = false;
    } else if (a.rfind(L"-", 0) == 0 && a.size() > 1) {
      // A lone "-" does not come here; it is taken as the netlist's name.
      e = "unknown option " + Narrow(a);
    } else if (!o->netlist.empty()) {
      e = "one netlist only: " + Narrow(o->netlist) + " and " + Narrow(a);
    } else {
      o->netlist = a;
    }
    if (!e.empty()) return e;
  }
  if (o->netlist.empty()) return "no netlist given";
  if (o->out.empty()) {
    // Without a folder find_last_of gives npos, and npos + 1 wraps to 0, so the whole text is
    // kept. "nets\rc.cir" gives "rc"; ".cir" would give nothing, so the base name itself is used.
    const std::wstring base = o->netlist.substr(o->netlist.find_last_of(L"\\/") + 1);
    o->out = base.substr(0, base.rfind(L'.'));
    if (o->out.empty()) o->out = base;
  }
  return "";
}

std::string HostUsage() {
  return "usage: netlist_host.exe <netlist> [--out <name>] [--hold <s>] [--pace <ms>] [--timeout <s>] "
         "[--lang N] [--no-error]\n"
         "       netlist_host.exe --help | -h\n"
         "Measures the netlist through Pradelin.dll, one window per .thermometer card.\n"
         "  --out <name>    writes <name>.csv, <name>.gp and <name>-window.png (default: the netlist's name)\n"
         "  --hold <s>      keeps the windows up s seconds after the run (0 to 86400, default 0)\n"
         "  --pace <ms>     holds each reading's journal line ms milliseconds (0 to 10000, default 0)\n"
         "  --timeout <s>   gives up on a run after s seconds times the wait scale (above 0 to 86400, "
         "default 300)\n"
         "  --lang N        the module's language: 1, 4, 7, 9 (default), 10, 12, 13, 16, 17, 22, 25, 33, 57\n"
         "  --no-error      leaves out the CSV's error columns and the plot's error bands\n"
         "Exit status: 0 every run ended by \"Time reached\"; 1 usage; 2 a netlist that cannot be read; "
         "3 set-up;\n"
         "  4 a run did not end within the time-out; 5 an error of the host; 6 a run ended otherwise;\n"
         "  7 an output could not be written.\n";
}

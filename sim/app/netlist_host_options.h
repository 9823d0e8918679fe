// The netlist host's command line: every option's value checked, with a
// message naming the option.
#pragma once

#include <cstdint>
#include <string>

struct HostOptions {
  std::wstring netlist;
  std::wstring out;
  double hold = 0;       // seconds the window stays after the run, for a user
  int pace = 0;          // milliseconds each reading is held
  double timeout = 300;  // seconds a run may take, times the wait scale
  uint16_t lang = 9;
  bool errors = true;    // the CSV's error columns and the plot's bands
  bool help = false;     // --help or -h: the usage, and nothing else
};

// Empty when the command line is good; else what is wrong with it.
std::string ParseHostOptions(int argc, wchar_t** argv, HostOptions* o);

// The usage, several lines, each ending with a newline.
std::string HostUsage();

// A small SPICE-like netlist: elements with their nodes and values, the
// thermometer cards and the run's parameters. The format is told at the top
// of examples/heater.cir.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/netlist/source_cards.h"
#include "host/reference/branch_law.h"

struct NetElement {
  int line = 0;
  char letter = 0;     // R, V, I, C, D
  std::string name;    // "R1"
  std::string type;    // "R": the schematic's type name
  uint16_t rank = 0;   // 1
  std::string node[2]; // pin 0, pin 1; "0" is the ground
  double values[ref::kValueCount] = {};
  SourceSpec source;   // V and I: the constant or wave; values[kMain] is it at t = 0
};

struct NetThermometer {
  int line = 0;
  std::string name, type;
  uint16_t rank = 0;
  std::string target;  // the element it measures
};

struct Netlist {
  std::vector<NetElement> elements;
  // Every .thermometer card, in netlist order; one window each.
  std::vector<NetThermometer> thermometers;
  NetThermometer thermometer;  // the first of them; line 0 when there is none
  std::vector<std::pair<int, double>> params;  // parameter block entries, in order
  std::vector<int> paramLines;                 // the line of each entry of `params`
  double endTime = 0;                          // seconds; 0: none
  double Param(int index, double otherwise) const;
  // The line of the last card that set entry `index`, 0 if none did.
  int ParamLine(int index) const;
  const NetElement* Find(const std::string& name) const;
};

struct NetlistRead {
  Netlist net;
  std::string error;                  // "line N: ..." when the text could not be read
  std::vector<std::string> warnings;  // "line N: ...": it runs, but not as a user may think
};

NetlistRead ParseNetlist(const std::string& text);
NetlistRead ReadNetlistFile(const std::wstring& path);

// "R12" -> "R", 12: letters, then the rank in digits, as the engine splits
// dependent-component names. False for any other name.
bool SplitName(const std::string& name, std::string* type, uint16_t* rank);

// "0" and "gnd" in any case.
bool IsGroundNode(const std::string& node);

// The longest end time the window's field holds, 99:59:59:999999, in
// microseconds.
inline constexpr long long kLongestEndTimeUs = 359999999999LL;

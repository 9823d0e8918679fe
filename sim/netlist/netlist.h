// A small SPICE-like netlist: elements with their nodes and values, the
// thermometer cards and the run's parameters. The format is told at the top
// of examples/heater.cir, and names are the same whatever their case.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "sim/netlist/source_cards.h"
#include "sim/branch_law.h"

struct NetElement {
  int line = 0;
  std::string file;    // "" in the netlist itself, else the .include's file
  char letter = 0;     // R, V, I, C, D
  std::string name;    // as written: "R1", "Rload"
  std::string type;    // "R": the schematic's type name
  uint16_t rank = 0;   // 1; a free number for a name such as "Rload"
  std::string node[2]; // pin 0, pin 1, as first written; "0" is the ground
  double values[ref::kValueCount] = {};
  SourceSpec source;   // V and I: the constant or wave; values[kMain] is it at t = 0
  // The type name and number, "R1": how the schematic and the journal name it.
  std::string Record() const { return type + std::to_string(rank); }
};

struct NetThermometer {
  int line = 0;
  std::string file;          // as NetElement::file
  std::string name, type;    // name as written
  uint16_t rank = 0;
  std::string target;        // the element it measures, as written on this card
  std::string targetRecord;  // that element's NetElement::Record()
};

struct Netlist {
  std::string title;  // the first line when it is not a card, or .title; "" when none
  std::vector<NetElement> elements;
  // Every .thermometer card, in netlist order; one window each.
  std::vector<NetThermometer> thermometers;
  NetThermometer thermometer;  // the first of them; line 0 when there is none
  std::vector<std::pair<int, double>> params;  // parameter block entries, in order
  std::vector<int> paramLines;                 // the line of each entry of `params`
  std::vector<std::string> paramAt;            // "line 4", "line 4 of parts.inc": the same
  double endTime = 0;                          // seconds; 0: none
  double Param(int index, double otherwise) const;
  // The line of the last card that set entry `index`, 0 if none did.
  int ParamLine(int index) const;
  // Names are the same whatever their case.
  const NetElement* Find(const std::string& name) const;
};

struct NetlistRead {
  Netlist net;
  std::string error;                  // "line N: ..." when the text could not be read
  std::vector<std::string> warnings;  // "line N: ...": it runs, but not as a user may think
};

// A netlist's text read for its circuit; a .include is found from the
// current folder. `toRun`: it must also give an end time, as a file to run.
NetlistRead ParseNetlist(const std::string& text, bool toRun = false);
// A netlist file read to be run: it must also give an end time. A .include
// is found from the folder of the file that names it.
NetlistRead ReadNetlistFile(const std::wstring& path);

// "R12" -> "R", 12: letters, then the rank in digits, as the engine splits
// dependent-component names. False for any other name.
bool SplitName(const std::string& name, std::string* type, uint16_t* rank);

// "0" and "gnd" in any case.
bool IsGroundNode(const std::string& node);

// The longest end time the window's field holds, 99:59:59:999999, in
// microseconds.
inline constexpr long long kLongestEndTimeUs = 359999999999LL;

// The host's arrays for a netlist: the schematic with its pin links, the
// parameter block and the module table of the reference modules.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/module_table.h"
#include "host/param_block.h"
#include "host/schematic.h"
#include "sim/netlist/netlist.h"

struct NetCircuit {
  int thermometer = -1;                 // schematic index of the first probe
  std::vector<int> thermometers;        // schematic index of every probe, in netlist order
  int ground = -1;                      // schematic index of the ground point, -1 if none
  std::map<std::string, int> index;     // element or thermometer name -> schematic index
};

// Ground point GND0 first when node 0 is used, then the elements in netlist
// order, then the probes, each across the element it measures. The pins of
// one node are linked in a ring, each to the next, so that every pin carries
// a link.
NetCircuit BuildSchematic(const Netlist& net, Schematic* schematic);

// The run parameters the reference modules need, then the netlist's own.
void FillParams(const Netlist& net, ParamBlock* params);

// Loads Calvanor.dll and the reference component modules from the program's
// folder and adds one table entry each; `probe` is the module of the
// thermometer's probe; `prefix` names another build of them all (the
// previous kernel kept for its benchmark). Returns an error text, empty on
// success.
std::string AddReferenceModules(ModuleTable* table, const wchar_t* probe = L"refprobe.dll",
                                const std::wstring& prefix = L"");

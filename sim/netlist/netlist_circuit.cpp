/*
 * Turns a parsed netlist into what a run takes: a schematic of parts and pin links, a parameter
 * block and a table of loaded modules. BuildSchematic adds the parts first, gathering the pins of
 * each node as it goes, and links them only at the end, when the pin lists are complete. The index
 * that the schematic gives a part is what the pin lists, the links and NetCircuit refer to. Parts
 * and modules are given the same kind codes, so a new kind needs an entry on both sides.
 */
#include "sim/netlist/netlist_circuit.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <cwctype>
#include <vector>

#include "host/text.h"
#include "sim/branch_law.h"
#include "sim/source_wave.h"

namespace {

// Every letter without a case of its own becomes a diode, so a new element letter must be added
// here first.
uint32_t KindOf(char letter) {
  switch (letter) {
    case 'R': return ref::kind::kResistor;
    case 'V': return ref::kind::kVoltageSource;
    case 'I': return ref::kind::kCurrentSource;
    case 'C': return ref::kind::kCapacitor;
    default: return ref::kind::kDiode;
  }
}

void PutValues(AComposant& a, const double* values) {
  static_assert(sizeof(a.ADonDll) >= ref::kValueCount * sizeof(double));
  std::memcpy(a.ADonDll, values, ref::kValueCount * sizeof(double));
}

// A source's wave after its values, with ngspice's defaults of the run's
// display step (TSTEP) and end time (TSTOP).
void PutSource(AComposant& a, const Netlist& net, const NetElement& e) {
  // Starts from zeros so that doubles which neither the values nor the wave fill are 0. The copy
  // at the end covers the whole of ADonDll, including what PutValues put there.
  double d[ref::kDonDllDoubles] = {};
  static_assert(sizeof(d) == sizeof(a.ADonDll));
  std::memcpy(d, e.values, sizeof(e.values));
  // The display step is a thirtieth of the display span: a span of 30 s gives 1 s. The netlist's
  // own span wins over the parameter block's default.
  WriteSourceWave(e.source, net.Param(param::kDisplaySpan, ParamBlock()[param::kDisplaySpan]) / 30,
                  net.endTime, d);
  std::memcpy(a.ADonDll, d, sizeof(d));
}

}  // namespace

NetCircuit BuildSchematic(const Netlist& net, Schematic* schematic) {
  NetCircuit c;
  // Pins of each node, in the order they are met.
  std::vector<std::pair<std::string, std::vector<std::pair<int, int>>>> nodes;
  auto pinOn = [&](const std::string& node, int part, int pin) {
    // All spellings of ground share the key "0", so their pins end up in one ring.
    const std::string key = IsGroundNode(node) ? "0" : node;
    auto it = std::find_if(nodes.begin(), nodes.end(), [&](const auto& n) { return n.first == key; });
    if (it == nodes.end()) it = nodes.insert(nodes.end(), {key, {}});
    it->second.emplace_back(part, pin);
  };
  bool grounded = false;
  for (const NetElement& e : net.elements)
    grounded = grounded || IsGroundNode(e.node[0]) || IsGroundNode(e.node[1]);
  // Added before the elements, so that the ground pin also opens the list of node 0.
  if (grounded) {
    c.ground = schematic->Add(ref::kind::kGround, L"GND", 0, 1, 0);
    pinOn("0", c.ground, 0);
  }
  for (const NetElement& e : net.elements) {
    const int i = schematic->Add(KindOf(e.letter), Widen(e.type), e.rank, 2);
    PutValues((*schematic)[i], e.values);
    if (e.letter == 'V' || e.letter == 'I') PutSource((*schematic)[i], net, e);
    c.index[e.name] = i;
    pinOn(e.node[0], i, 0);
    pinOn(e.node[1], i, 1);
  }
  for (const NetThermometer& t : net.thermometers) {
    const NetElement* target = net.Find(t.target);
    // A thermometer without a target gets no probe, so c.thermometers can be shorter than
    // net.thermometers.
    if (!target) continue;
    const int probe = schematic->Add(ref::kind::kProbe, Widen(t.type), t.rank, 2);
    schematic->DependsOn(probe, Widen(t.targetRecord.empty() ? target->Record() : t.targetRecord));
    c.thermometers.push_back(probe);
    c.index[t.name] = probe;
    pinOn(target->node[0], probe, 0);
    pinOn(target->node[1], probe, 1);
  }
  if (!c.thermometers.empty()) c.thermometer = c.thermometers.front();
  for (const auto& [name, pins] : nodes) {
    if (pins.size() < 2) continue;  // a dangling pin stays unlinked, as drawn
    for (size_t k = 0; k < pins.size(); ++k) {
      const auto& [part, pin] = pins[k];
      // The modulo closes the ring: pins A, B, C give A-B, B-C, C-A, and two pins are linked in
      // both directions.
      const auto& [next, nextPin] = pins[(k + 1) % pins.size()];
      schematic->Link(part, pin, next, nextPin);
    }
  }
  return c;
}

void FillParams(const Netlist& net, ParamBlock* params) {
  params->Set(param::kNewtonMax, 20)
      .Set(param::kSubStepMax, 64)
      .Set(param::kPrecision, 1e-9)
      .Set(param::kJournal, 1.0);
  // Applied last, so that a value from the netlist replaces the default set above.
  for (const auto& [i, v] : net.params) params->Set(i, v);
}

std::string AddReferenceModules(ModuleTable* table, const wchar_t* probe,
                                const std::wstring& prefix) {
  const std::pair<const wchar_t*, uint32_t> kModules[] = {
      {L"Calvanor.dll", 0},
      {L"refground.dll", ref::kind::kGround},
      {L"refresistor.dll", ref::kind::kResistor},
      {L"refvsource.dll", ref::kind::kVoltageSource},
      {L"refisource.dll", ref::kind::kCurrentSource},
      {L"refcapacitor.dll", ref::kind::kCapacitor},
      {L"refdiode.dll", ref::kind::kDiode},
      {probe, ref::kind::kProbe},
  };
  wchar_t exe[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  std::wstring folder(exe, n);
  // Keeps the trailing separator. Without one, npos + 1 wraps to 0 and the folder becomes empty.
  folder.resize(folder.find_last_of(L"\\/") + 1);
  for (const auto& [file, kind] : kModules) {
    // Loaded for the life of the process: runs may still be inside them.
    std::wstring name = prefix + file;
    HMODULE h = LoadLibraryW((folder + name).c_str());
    // Stops at the first module that fails; the entries added before it stay in the table.
    if (!h) return "cannot load " + Narrow(name);
    for (wchar_t& ch : name) ch = static_cast<wchar_t>(towlower(ch));
    table->Add(name, h, kind);
  }
  return "";
}

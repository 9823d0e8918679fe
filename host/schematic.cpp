/*
 * Builds the host's component array record by record and links pins by value: a link holds the
 * target's kind, rank and pin number, not its index. Both components must therefore be added
 * before Link or Wire joins them, and changing a record's kind or rank later leaves the links to
 * it unchanged.
 */
#include "host/schematic.h"

#include <algorithm>

int Schematic::Add(uint32_t kind, std::wstring_view type, uint16_t rank, uint16_t pins,
                   uint16_t number) {
  const int64_t i = parts_.Length();
  parts_.GrowTo(i + 1);  // schematics of 65,535 components are built one by one
  AComposant& a = parts_[i];
  a.RComposant = kind;
  a.RNumCompo = number;
  const size_t n = std::min<size_t>(type.size(), kTypeNameUnits);
  // GrowTo hands over a zeroed record, so a shorter type name is already null-padded.
  std::copy_n(type.begin(), n, a.RTypCompo);
  a.RangCompo = rank;
  a.RNbBorn = pins;
  return static_cast<int>(i);
}

void Schematic::Link(int from, int pin, int to, int toPin) {
  const AComposant& t = parts_[to];
  LinkRaw(from, pin, t.RComposant, t.RangCompo, static_cast<uint8_t>(toPin));
}

void Schematic::Wire(int a, int pinA, int b, int pinB) {
  // A zero kind marks a free pin. Each end is tested on its own, so the result can be a one-way
  // link.
  if (parts_[a].RBorne[pinA].LComposant == 0) Link(a, pinA, b, pinB);
  if (parts_[b].RBorne[pinB].LComposant == 0) Link(b, pinB, a, pinA);
}

void Schematic::LinkRaw(int from, int pin, uint32_t kind, uint16_t rank, uint8_t toPin) {
  if (pin < 0 || pin >= kSchematicPins) throw RangeError("pin outside RBorne");
  TBorne& l = parts_[from].RBorne[pin];
  l.LComposant = kind;
  l.LRangCompo = rank;
  l.LBorne = toPin;
}

void Schematic::DependsOn(int index, std::wstring_view name) {
  wchar_t* t = parts_[index].ADonne[1];
  std::fill_n(t, kComponentTextUnits, L'\0');
  std::copy_n(name.begin(), std::min<size_t>(name.size(), kComponentTextUnits), t);
}

std::wstring Schematic::Name(int index) const {
  const AComposant& a = parts_[index];
  // A name that fills the field has no terminator, so the search stops at the field's end.
  const wchar_t* end = std::find(a.RTypCompo, a.RTypCompo + kTypeNameUnits, L'\0');
  return std::wstring(a.RTypCompo, end) + std::to_wstring(a.RangCompo);
}

int Schematic::Find(std::wstring_view name) const {
  for (int64_t i = 0; i < parts_.Length(); ++i)
    if (Name(static_cast<int>(i)) == name) return static_cast<int>(i);
  return -1;
}

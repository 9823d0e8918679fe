// The host's schematic, in the host's own array layout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "module/dyn_array.h"
#include "module/host_records.h"

class Schematic {
 public:
  // Appends a component; the type name is cut to 10 units. RNumCompo is 1
  // unless given (a ground point needs 0). Returns its index.
  int Add(uint32_t kind, std::wstring_view type, uint16_t rank, uint16_t pins,
          uint16_t number = 1);

  // Pin `pin` of component `from` links to pin `toPin` of component `to`.
  void Link(int from, int pin, int to, int toPin);
  // Both pins link to each other; a pin that already carries a link keeps it.
  void Wire(int a, int pinA, int b, int pinB);
  // Raw link record, for links to components that do not exist.
  void LinkRaw(int from, int pin, uint32_t kind, uint16_t rank, uint8_t toPin);
  // Text 1 of ADonne: the name of the component this one depends on.
  void DependsOn(int index, std::wstring_view name);

  // Index of the component named by type name and rank ("R2"), -1 if none.
  int Find(std::wstring_view name) const;
  std::wstring Name(int index) const;

  AComposant& operator[](int64_t i) { return parts_[i]; }
  int64_t Length() const { return parts_.Length(); }
  // INbrComposant for ChangeCompo: the index of the last component.
  uint16_t LastIndex() const { return static_cast<uint16_t>(parts_.Length() - 1); }
  PPTa Var() { return parts_.Var(); }

 private:
  DynArray<AComposant> parts_;
};

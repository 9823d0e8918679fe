// The name a controlled component gives of the component that controls it:
// a type name followed by the controlling component's rank ("X12").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct DependentName {
  enum class Form {
    kSplit,       // type name and number
    kWhole,       // empty or only digits: compared whole, no number of its own
    kUnreadable,  // no digits after the type name, or a number above 65535
  };
  Form form = Form::kWhole;
  std::wstring_view type;  // the part compared with the type names
  uint16_t number = 0;     // kSplit only
};

// Splits at the trailing decimal digits "0" to "9".
DependentName SplitDependentName(std::wstring_view name);

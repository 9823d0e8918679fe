// The message buffer lent to one FuncCompo call: 10000 bytes allocated here,
// set to the empty text, and freed here on every way out. [measuring thread]
#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "engine/peer_entries.h"

class AnoBuffer {
 public:
  AnoBuffer() : units_(std::make_unique<wchar_t[]>(kAnoUnits)) {}

  // Valid until this object is destroyed; the kernel writes into it.
  wchar_t* Units() const { return units_.get(); }

  // The text up to its first zero unit, never beyond the buffer's 5000 units,
  // also when the kernel left it unterminated.
  std::wstring Text() const {
    const wchar_t* begin = units_.get();
    return std::wstring(begin, std::find(begin, begin + kAnoUnits, L'\0'));
  }

 private:
  std::unique_ptr<wchar_t[]> units_;
};

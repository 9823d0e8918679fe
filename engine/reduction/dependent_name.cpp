/*
 * Scans back over the trailing digits, then reads them forwards; the returned type is a view of
 * the caller's text, which must outlive it.
 */
#include "engine/reduction/dependent_name.h"

namespace {
bool IsDecimalDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
}  // namespace

DependentName SplitDependentName(std::wstring_view name) {
  size_t typeLength = name.size();
  while (typeLength > 0 && IsDecimalDigit(name[typeLength - 1])) --typeLength;
  // Comes before the test for no digits, which would make an empty name unreadable.
  if (typeLength == 0) return {DependentName::Form::kWhole, name, 0};

  const std::wstring_view digits = name.substr(typeLength);
  if (digits.empty()) return {DependentName::Form::kUnreadable, name, 0};
  uint32_t value = 0;
  for (const wchar_t c : digits) {
    value = value * 10 + static_cast<uint32_t>(c - L'0');
    // Tested at every digit, so value peaks at 655359 and a long number cannot wrap.
    if (value > UINT16_MAX) return {DependentName::Form::kUnreadable, name, 0};
  }
  return {DependentName::Form::kSplit, name.substr(0, typeLength), static_cast<uint16_t>(value)};
}

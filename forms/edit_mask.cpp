/*
 * Edits text that has exactly the mask's length: an edit first runs the text through Normalize and
 * then changes digit positions only, so literals neither move nor vanish. Typing and pasting work
 * on a copy and hand it over at the end, so refused input leaves the caller's text and caret as
 * they were. The caller keeps both; the mask itself stays constant after construction.
 */
#include "forms/edit_mask.h"

#include "forms/layout.h"

namespace forms {
namespace {
bool IsDigitPosition(wchar_t c) { return c == L'9' || c == L'0'; }
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
}  // namespace

EditMask::EditMask(std::wstring_view mask) {
  const size_t semi = mask.find(L';');
  // "99:99;1;0" gives the pattern "99:99" and the blank '0'. The middle field is skipped, and
  // without a third one the blank stays a space.
  pattern_ = std::wstring(mask.substr(0, semi));
  if (semi != std::wstring_view::npos) {
    const size_t semi2 = mask.find(L';', semi + 1);
    if (semi2 != std::wstring_view::npos && semi2 + 1 < mask.size()) blank_ = mask[semi2 + 1];
  }
  bool anyDigit = false;
  for (wchar_t c : pattern_) anyDigit |= IsDigitPosition(c);
  if (!anyDigit || pattern_.size() > 64) throw LayoutError("unusable edit mask");
}

bool EditMask::IsLiteral(size_t pos) const { return pos < pattern_.size() && !IsDigitPosition(pattern_[pos]); }

std::wstring EditMask::Empty() const { return Normalize(L""); }

std::wstring EditMask::Normalize(std::wstring_view text) const {
  std::wstring shown(pattern_.size(), blank_);
  for (size_t i = 0; i < pattern_.size(); ++i) {
    if (IsLiteral(i)) {
      shown[i] = pattern_[i];
    } else if (i < text.size() && IsDigit(text[i])) {
      shown[i] = text[i];
    }
  }
  return shown;
}

std::wstring EditMask::Value(std::wstring_view shown) const {
  std::wstring value = Normalize(shown);
  // With a space as blank, "1 :3 " under "99:99" becomes "10:30".
  for (size_t i = 0; i < value.size(); ++i)
    if (!IsLiteral(i) && !IsDigit(value[i])) value[i] = L'0';
  return value;
}

size_t EditMask::SkipLiterals(size_t pos) const {
  while (pos < pattern_.size() && IsLiteral(pos)) ++pos;
  return pos;
}

void EditMask::BlankRange(std::wstring& shown, size_t start, size_t end) const {
  for (size_t i = start; i < end && i < shown.size(); ++i)
    if (!IsLiteral(i)) shown[i] = blank_;
}

bool EditMask::Type(std::wstring& shown, size_t& start, size_t end, wchar_t ch) const {
  if (!IsDigit(ch)) return false;
  // The digit lands on the first digit position at or after the caret: in "99:99" a caret at 2
  // fills position 3 and moves on to 4.
  const size_t pos = SkipLiterals(start);
  if (pos >= pattern_.size()) return false;
  std::wstring next = Normalize(shown);
  BlankRange(next, start, end);
  next[pos] = ch;
  shown = std::move(next);
  start = SkipLiterals(pos + 1);
  return true;
}

void EditMask::Backspace(std::wstring& shown, size_t& start, size_t end) const {
  shown = Normalize(shown);
  if (end > start) {
    BlankRange(shown, start, end);
    return;
  }
  // Steps left over literals to the nearest digit position: in "99:99" a caret at 3 passes the
  // colon, blanks position 1 and stays there.
  size_t pos = start;
  while (pos > 0) {
    --pos;
    if (!IsLiteral(pos)) {
      shown[pos] = blank_;
      break;
    }
  }
  start = pos;
}

void EditMask::Delete(std::wstring& shown, size_t& start, size_t end) const {
  shown = Normalize(shown);
  if (end > start) {
    BlankRange(shown, start, end);
    return;
  }
  if (start < shown.size() && !IsLiteral(start)) shown[start] = blank_;
}

bool EditMask::Paste(std::wstring& shown, size_t& start, size_t end, std::wstring_view clip) const {
  std::wstring next = Normalize(shown);
  BlankRange(next, start, end);
  size_t pos = start;
  for (wchar_t c : clip) {
    if (IsDigit(c)) {
      // Digits jump over literals, so "1234" and "12:34" both fill "99:99", while "1:23" is
      // refused because its colon meets a digit position.
      pos = SkipLiterals(pos);
      if (pos >= pattern_.size()) return false;
      next[pos++] = c;
    } else if (pos < pattern_.size() && IsLiteral(pos) && c == pattern_[pos]) {
      ++pos;  // a pasted literal matches the mask's own
    } else {
      return false;
    }
  }
  shown = std::move(next);
  start = SkipLiterals(pos);
  return true;
}

}  // namespace forms

// A fixed edit mask in the platform's notation ("99:99:99:999999;1;0"):
// '9' and '0' are digit positions, anything else a literal kept in the
// text; the third field is the character shown for an empty position.
// Pure text logic, so that it can be tested without a window.
#pragma once

#include <string>
#include <string_view>

namespace forms {

class EditMask {
 public:
  // Throws LayoutError for a mask without digit positions.
  explicit EditMask(std::wstring_view mask);

  size_t Length() const { return pattern_.size(); }
  bool IsLiteral(size_t pos) const;
  wchar_t Blank() const { return blank_; }
  // The text shown for no digits at all.
  std::wstring Empty() const;

  // Any text brought into the mask: literals in place, digits kept where
  // they stand on a digit position, every other position blank.
  std::wstring Normalize(std::wstring_view text) const;
  // The value: the shown text with "0" for every empty position.
  std::wstring Value(std::wstring_view shown) const;

  // Editing at the selection [start, end). `start` returns the new caret.
  // Each returns false, changing nothing, when the input is refused.
  bool Type(std::wstring& shown, size_t& start, size_t end, wchar_t ch) const;
  void Backspace(std::wstring& shown, size_t& start, size_t end) const;
  void Delete(std::wstring& shown, size_t& start, size_t end) const;
  bool Paste(std::wstring& shown, size_t& start, size_t end, std::wstring_view clip) const;

 private:
  void BlankRange(std::wstring& shown, size_t start, size_t end) const;
  size_t SkipLiterals(size_t pos) const;

  std::wstring pattern_;
  wchar_t blank_ = L' ';
};

}  // namespace forms

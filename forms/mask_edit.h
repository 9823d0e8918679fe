// An EDIT that follows a fixed edit mask: typing overwrites the digit at the
// caret and steps over the literals; Backspace and Delete blank a position;
// anything but digits is refused, pasted text included.
#pragma once

#include <memory>
#include <string>

#include "forms/control.h"
#include "forms/edit_mask.h"

namespace forms {

class MaskEdit : public Control {
 public:
  ControlKind Kind() const override { return ControlKind::MaskEdit; }
  // All mask positions with the literals and "0" for every empty one.
  std::wstring Text() const;
  // Brought into the mask first: non-digits become empty positions.
  void SetText(const std::wstring& text);
  // The same, but the window draws it at the next catch-up; readers get it at once.
  void StageText(const std::wstring& text);

 protected:
  const wchar_t* WindowClass() const override { return L"EDIT"; }
  DWORD Style(const ControlEntry&) const override { return ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP; }
  DWORD ExStyle(const ControlEntry&) const override { return WS_EX_CLIENTEDGE; }
  std::optional<COLORREF> DefaultColor() const override { return RGB(255, 255, 255); }
  void Prepare(const ControlEntry& entry) override;
  std::wstring CreationText(const ControlEntry& entry) const override;
  void Setup(const ControlEntry& entry) override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void SetMargins();
  void FitFontToWidth(const ControlEntry& entry);
  void Selection(size_t& start, size_t& end) const;
  void Show(const std::wstring& shown, size_t caret);
  // Blanks the selected positions, or the one at the caret.
  void DeleteSelection();
  void PasteClipboard();
  void CopySelection();

  std::unique_ptr<EditMask> mask_;
};

}  // namespace forms

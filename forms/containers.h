// Controls that hold other controls: a panel and a group box. Both pass
// their children's notifications and colour requests on to the form.
#pragma once

#include <string>

#include "forms/control.h"

namespace forms {

class Container : public Control {
 protected:
  // Tab moves into the children, as in a dialog.
  DWORD ExStyle(const ControlEntry&) const override { return WS_EX_CONTROLPARENT; }
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  virtual void Paint(HDC dc, const RECT& client) = 0;
};

// A STATIC used as a coloured container with a raised bevel.
class Panel : public Container {
 public:
  ControlKind Kind() const override { return ControlKind::Panel; }

 protected:
  const wchar_t* WindowClass() const override { return L"STATIC"; }
  DWORD Style(const ControlEntry&) const override { return SS_NOTIFY | WS_CLIPCHILDREN; }
  void Paint(HDC dc, const RECT& client) override;
};

// A BUTTON group box with its caption, painted in its own colour.
class GroupBox : public Container {
 public:
  ControlKind Kind() const override { return ControlKind::GroupBox; }
  std::wstring Caption() const { return WindowText(); }
  void SetCaption(const std::wstring& caption);

 protected:
  const wchar_t* WindowClass() const override { return L"BUTTON"; }
  DWORD Style(const ControlEntry&) const override { return BS_GROUPBOX | WS_CLIPCHILDREN; }
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void Paint(HDC dc, const RECT& client) override;
};

}  // namespace forms

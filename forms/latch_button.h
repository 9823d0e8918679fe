// A two-state latching button: each click (mouse, Space, BM_CLICK) flips
// its pressed state first and then runs OnClick. An owner-drawn BUTTON, so
// that it shows its own colour; BM_GETCHECK reports the pressed state.
#pragma once

#include <functional>
#include <string>

#include "forms/control.h"

namespace forms {

class LatchButton : public Control {
 public:
  ControlKind Kind() const override { return ControlKind::LatchButton; }

  // [UI thread] Runs after the state has flipped; contained by the form.
  std::function<void()> OnClick;

  bool Down() const { return down_; }
  // Sets the state without a click.
  void SetDown(bool down);
  std::wstring Caption() const { return WindowText(); }
  void SetCaption(const std::wstring& caption);

  bool Reflect(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 protected:
  const wchar_t* WindowClass() const override { return L"BUTTON"; }
  DWORD Style(const ControlEntry&) const override { return BS_OWNERDRAW | WS_TABSTOP; }
  void Setup(const ControlEntry& entry) override;
  bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  void Click();
  void Draw(const DRAWITEMSTRUCT& item) const;

  bool down_ = false;
  int borderWidth_ = 2;
};

}  // namespace forms

#include "forms/latch_button.h"

#include "base/fault_trace.h"
#include "forms/form.h"

namespace forms {

void LatchButton::Setup(const ControlEntry& entry) {
  borderWidth_ = OwnerForm()->Scale(entry.borderWidth);
}

void LatchButton::SetDown(bool down) {
  // Setting the state it already has causes no repaint. OnClick does not run from here, so a
  // handler may call SetDown without recursing.
  if (down_ == down) return;
  down_ = down;
  Invalidate();
}

void LatchButton::SetCaption(const std::wstring& caption) {
  PutWindowText(caption);
  Invalidate();
}

void LatchButton::Click() {
  down_ = !down_;
  Invalidate();
  if (OnClick) {
    try {
      OnClick();
    } catch (...) {
      // A failing handler ends itself; the button stays usable.
      TraceCaughtFault(L"LatchButton::OnClick");
    }
  }
}

bool LatchButton::OnMessage(UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
  switch (msg) {
    case BM_CLICK:
      if (!IsWindowEnabled(Handle())) {
        result = 0;  // automation cannot press what the user cannot
        return true;
      }
      // For an enabled button the BUTTON class simulates the press, and the click returns as
      // WM_COMMAND through Reflect.
      return false;
    case BM_GETCHECK:
      result = down_ ? BST_CHECKED : BST_UNCHECKED;
      return true;
    case BM_SETCHECK:
      SetDown(wParam == BST_CHECKED);
      result = 0;
      return true;
    case WM_ENABLE:
      Invalidate();
      return false;
    default:
      return false;
  }
}

bool LatchButton::Reflect(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_COMMAND) {
    const WORD code = HIWORD(wParam);
    // A quick second click arrives as a double click: it still is a click.
    if (code == BN_CLICKED || code == BN_DOUBLECLICKED) {
      if (Enabled()) Click();
      result = 0;
      return true;
    }
    return false;
  }
  if (msg == WM_DRAWITEM) {
    Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    result = TRUE;
    return true;
  }
  return Control::Reflect(msg, wParam, lParam, result);
}

void LatchButton::Draw(const DRAWITEMSTRUCT& item) const {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  UniqueBrush face(CreateSolidBrush(Color()));
  FillRect(dc, &r, face ? face.get() : static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

  // ODS_SELECTED is set while the button is held, so it looks pressed before the click has flipped
  // down_.
  const bool pressed = down_ || (item.itemState & ODS_SELECTED);
  const COLORREF light = RGB(255, 255, 255), dark = RGB(96, 96, 96);
  UniqueBrush topLeft(CreateSolidBrush(pressed ? dark : light));
  UniqueBrush bottomRight(CreateSolidBrush(pressed ? light : dark));
  RECT edge = r;
  // Each pass draws a ring one pixel thick and shrinks the rectangle, so a 3 by 3 button gets at
  // most two rings, whatever the border width.
  for (int i = 0; i < borderWidth_ && edge.right > edge.left && edge.bottom > edge.top; ++i) {
    RECT top{edge.left, edge.top, edge.right, edge.top + 1};
    RECT left{edge.left, edge.top, edge.left + 1, edge.bottom};
    RECT bottom{edge.left, edge.bottom - 1, edge.right, edge.bottom};
    RECT right{edge.right - 1, edge.top, edge.right, edge.bottom};
    FillRect(dc, &top, topLeft.get());
    FillRect(dc, &left, topLeft.get());
    // Drawn after the top and left strips, so the two shared corners take the bottom-right colour.
    FillRect(dc, &bottom, bottomRight.get());
    FillRect(dc, &right, bottomRight.get());
    InflateRect(&edge, -1, -1);
  }

  const std::wstring caption = WindowText();
  SelectedObject font(dc, Font());
  SetBkMode(dc, TRANSPARENT);
  const bool enabled = !(item.itemState & ODS_DISABLED);
  SetTextColor(dc, enabled ? FontColor() : RGB(128, 128, 128));
  RECT text = edge;
  if (pressed) OffsetRect(&text, 1, 1);
  DrawTextW(dc, caption.c_str(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (item.itemState & ODS_FOCUS) {
    RECT focus = edge;
    InflateRect(&focus, -1, -1);
    DrawFocusRect(dc, &focus);
  }
}

}  // namespace forms

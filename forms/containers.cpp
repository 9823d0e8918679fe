/*
 * Gives containers their message handling and painting. Messages from child controls go through
 * RouteChildMessage, while WM_PAINT and WM_PRINTCLIENT both end in the virtual Paint, so screen
 * and printed output look the same. GroupBox first answers the messages in which it differs from a
 * plain container and hands the rest to Container.
 */
#include "forms/containers.h"

namespace forms {

bool Container::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
      return RouteChildMessage(msg, wParam, lParam, result);
    case WM_ERASEBKGND:
      result = 1;  // painted whole in WM_PAINT
      return true;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(Handle(), &ps);
      if (dc) {
        RECT client;
        GetClientRect(Handle(), &client);
        Paint(dc, client);
        EndPaint(Handle(), &ps);
      }
      result = 0;
      return true;
    }
    // The sender supplies the device context in wParam, so BeginPaint and EndPaint have no place
    // here.
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(Handle(), &client);
      Paint(reinterpret_cast<HDC>(wParam), client);
      result = 0;
      return true;
    }
    default:
      return false;
  }
}

void Panel::Paint(HDC dc, const RECT& client) {
  RECT r = client;
  FillRect(dc, &r, BackgroundBrush());
  DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
}

void GroupBox::SetCaption(const std::wstring& caption) {
  PutWindowText(caption);
  Invalidate();
}

bool GroupBox::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_NCHITTEST) {
    // A group box is transparent to the mouse by default; ours holds controls.
    result = HTCLIENT;
    return true;
  }
  if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || msg == WM_LBUTTONUP) {
    result = 0;  // a frame takes neither focus nor clicks
    return true;
  }
  if (msg == WM_SETTEXT) {
    // The class stores the text first, because Paint reads the caption back from the window.
    result = CallDefault(msg, wParam, lParam);
    Invalidate();
    return true;
  }
  if (msg == WM_ENABLE) {
    Invalidate();
    // Unhandled on purpose: the class must still see WM_ENABLE.
    return false;
  }
  return Container::OnMessage(msg, wParam, lParam, result);
}

void GroupBox::Paint(HDC dc, const RECT& client) {
  FillRect(dc, &client, BackgroundBrush());
  SelectedObject font(dc, Font());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  RECT frame = client;
  // The top edge runs through the middle of the caption: a text height of 16 puts it 8 pixels
  // down.
  frame.top += tm.tmHeight / 2;
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  const std::wstring caption = WindowText();
  if (caption.empty()) return;
  // Opaque text cells in the container's colour cover the frame line behind the caption.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, Color());
  SetTextColor(dc, FontColor());
  RECT text{client.left + 8, client.top, client.right - 8, client.top + tm.tmHeight};
  DrawTextW(dc, caption.c_str(), -1, &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

}  // namespace forms

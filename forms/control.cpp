/*
 * Subclasses each control's window so that its messages pass through ControlProc before the window
 * class sees them. A registry maps the window handle to its control and its class procedure.
 * ControlProc first settles staged text, then tries the screen cursor, help and Tab, then the
 * control's own OnMessage, and hands what is left to the class procedure. Notifications and colour
 * requests that reach a parent go back down to the child they concern, or climb on towards the
 * form. Text can be staged instead of written: queries are answered from the staged copy, and the
 * window receives it when a message needs it.
 */
#include "forms/control.h"

#include <commctrl.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "base/fault_trace.h"
#include "forms/form.h"
#include "forms/screen_cursor.h"
#include "forms/window_text.h"

namespace forms {
namespace {
// The control of each window of ours, and the window procedure of its class.
// Not comctl32's SetWindowSubclass: under Wine it finds its data in a window
// property, a wineserver round trip, and costs about 60 us per message, paid
// again at every level that a child's notification climbs.
class ControlRegistry {
 public:
  struct Entry {
    Control* control;  // null once the control is gone but its window is not
    WNDPROC original;
  };
  void Add(HWND hwnd, Entry entry) {
    std::lock_guard<std::mutex> lock(lock_);
    controls_[hwnd] = entry;
  }
  void Remove(HWND hwnd) {
    std::lock_guard<std::mutex> lock(lock_);
    controls_.erase(hwnd);
  }
  void Orphan(HWND hwnd) {
    std::lock_guard<std::mutex> lock(lock_);
    if (auto it = controls_.find(hwnd); it != controls_.end()) it->second.control = nullptr;
  }
  // Returns a copy, so the lock is free again before the message is handled. Handlers send further
  // messages that come back here, and std::mutex cannot be taken twice by one thread.
  std::optional<Entry> Find(HWND hwnd) {
    std::lock_guard<std::mutex> lock(lock_);
    const auto it = controls_.find(hwnd);
    if (it == controls_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::mutex lock_;
  std::unordered_map<HWND, Entry> controls_;
};

ControlRegistry& Registry() {
  static ControlRegistry registry;
  return registry;
}

// Messages after which a window must hold its staged content: they read or
// change what it shows, or draw it. Queries answered from the staged content
// itself never get here.
bool NeedsStagedContent(UINT msg) {
  switch (msg) {
    // The staged text goes in ahead of the new one, so the newer text is what stays.
    case WM_SETTEXT:
    case WM_PAINT:
    case WM_PRINT:
    case WM_PRINTCLIENT:
    case WM_GETOBJECT:
      return true;
    default:
      // EM_* of an edit; PBM_* and the other WM_USER messages of a common control.
      return (msg >= EM_GETSEL && msg <= EM_GETIMESTATUS) || (msg >= WM_USER && msg < WM_USER + 0x100);
  }
}
}

Control::~Control() {
  if (form_) form_->ForgetStaged(*this);
  if (hwnd_) {
    // The window itself goes with its form's window: destroying it here
    // would send the half-destroyed form notifications.
    if (GetWindowLongPtrW(hwnd_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&ControlProc)) {
      // Ours is still the outermost procedure, so taking it off cuts out no other. ControlProc
      // gets no more messages for this window, and the entry can go with it.
      SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(classProc_));
      Registry().Remove(hwnd_);
    } else {
      Registry().Orphan(hwnd_);  // someone subclassed on top of us: keep the way to the class
    }
    hwnd_ = nullptr;
  }
}

// Null for a null handle, for a window that is not registered and for one whose control is already
// gone.
Control* Control::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  const auto entry = Registry().Find(hwnd);
  return entry ? entry->control : nullptr;
}

bool Control::Enabled() const { return hwnd_ && IsWindowEnabled(hwnd_); }

void Control::SetEnabled(bool enabled) {
  if (hwnd_) EnableWindow(hwnd_, enabled ? TRUE : FALSE);
  Invalidate();
}

// IsWindowVisible looks at the ancestors too: a shown control inside a hidden panel gives false.
bool Control::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

void Control::SetVisible(bool visible) {
  if (hwnd_) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

// The nearest colour wins: the control's own, then the parent chain, then the form.
// BackgroundBrush climbs in the same order; keep the two in step, or text cells and the area
// around them differ.
COLORREF Control::Color() const {
  if (color_) return *color_;
  if (parent_) return parent_->Color();
  return form_ ? form_->Color() : GetSysColor(COLOR_BTNFACE);
}

void Control::SetColor(COLORREF color) {
  // The same colour again costs no repaint, unless there is no brush for it yet.
  if (color_ == color && brush_) return;
  UniqueBrush brush(CreateSolidBrush(color));
  if (!brush) return;  // keep the old look rather than none
  color_ = color;
  brush_ = std::move(brush);
  Invalidate();
}

void Control::SetFontColor(COLORREF color) {
  fontColor_ = color;
  Invalidate();
}

void Control::Invalidate() const {
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

HBRUSH Control::BackgroundBrush() const {
  if (brush_) return brush_.get();
  if (parent_) return parent_->BackgroundBrush();
  if (form_ && form_->Brush()) return form_->Brush();
  return GetSysColorBrush(COLOR_BTNFACE);
}

std::wstring Control::WindowText() const { return TextOf(hwnd_); }

void Control::PutWindowText(const std::wstring& text) {
  // Text staged earlier is older than this one and would overwrite it if applied later.
  stagedText_.reset();
  if (hwnd_) SetWindowTextW(hwnd_, text.c_str());
}

// Without a window the text is dropped. Staging again before it is applied replaces the text, so
// the window is only written with the last one.
void Control::StageWindowText(std::wstring text) {
  if (!hwnd_) return;
  stagedText_ = std::move(text);
  NoteStaged();
}

void Control::NoteStaged() {
  if (form_) form_->Staged(*this);
}

void Control::ApplyStaged() {
  if (!stagedText_) return;
  const std::wstring text = std::move(*stagedText_);
  // Emptied before the call below: SetWindowTextW sends WM_SETTEXT back through ControlProc, which
  // applies whatever is still staged.
  stagedText_.reset();
  if (hwnd_) SetWindowTextW(hwnd_, text.c_str());
}

bool Control::AnswerFromStaged(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!stagedText_) return false;
  const std::wstring& text = *stagedText_;
  if (msg == WM_GETTEXTLENGTH) {
    result = static_cast<LRESULT>(text.size());
    return true;
  }
  if (msg != WM_GETTEXT) return false;
  // As the standard classes do: at most wParam - 1 units and a zero.
  auto* buf = reinterpret_cast<wchar_t*>(lParam);
  if (!buf || wParam == 0) {
    result = 0;
    return true;
  }
  // A text of 4 units with wParam 3 copies 2 units and the zero, and reports 2. The return above
  // for wParam 0 keeps the subtraction from wrapping round.
  const size_t n = std::min(text.size(), static_cast<size_t>(wParam) - 1);
  text.copy(buf, n);
  buf[n] = L'\0';
  result = static_cast<LRESULT>(n);
  return true;
}

// Runs once per control, and a parent must have its own window first. Colours and font are settled
// before Prepare, the window comes next, and Setup runs last, when messages already pass through
// ControlProc. A failure throws LayoutError with hwnd_ left null.
void Control::Create(Form& form, Control* parent, const ControlEntry& entry, int id) {
  if (hwnd_) throw LayoutError("control created twice");
  form_ = &form;
  parent_ = parent;
  id_ = id;
  name_ = entry.name;

  if (entry.color) {
    SetColor(*entry.color);
  } else if (auto c = DefaultColor()) {
    SetColor(*c);
  }
  fontColor_ = entry.fontColor.value_or(RGB(0, 0, 0));
  if (entry.fontHeight) {
    ownFont_ = form.MakeFont(*entry.fontHeight);
    font_ = ownFont_.get();
  }
  // Also the way out when MakeFont gave no font.
  if (!font_) font_ = form.Font();

  Prepare(entry);

  const HWND parentWnd = parent ? parent->Handle() : form.Handle();
  const SIZE size = CreationSize(entry);
  const std::wstring text = CreationText(entry);
  DWORD style = WS_CHILD | WS_VISIBLE | Style(entry);
  if (!entry.enabled) style |= WS_DISABLED;
  hwnd_ = CreateWindowExW(ExStyle(entry), WindowClass(), text.c_str(), style,
                          form.Scale(entry.left), form.Scale(entry.top), size.cx, size.cy, parentWnd,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                          reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(form.Handle(), GWLP_HINSTANCE)),
                          nullptr);
  if (!hwnd_) throw LayoutError("cannot create control window");
  classProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd_, GWLP_WNDPROC));
  // Registered before the procedure is switched: ControlProc gives a window without an entry to
  // DefWindowProcW, past its class.
  if (classProc_) Registry().Add(hwnd_, {this, classProc_});
  // SetWindowLongPtrW returns the previous procedure, so 0 means that the switch failed.
  if (!classProc_ || !SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ControlProc))) {
    Registry().Remove(hwnd_);
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    throw LayoutError("cannot subclass control window");
  }
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  Setup(entry);
}

SIZE Control::CreationSize(const ControlEntry& entry) const {
  return SIZE{entry.width ? form_->Scale(*entry.width) : 0, entry.height ? form_->Scale(*entry.height) : 0};
}

// Uses the form's DC when there is one; otherwise borrows one and keeps it as long as this object
// lives.
MeasuringDc::MeasuringDc(Form* form) : dc_(form ? form->MeasuringDc() : nullptr) {
  if (dc_) return;
  borrowed_.emplace();
  dc_ = borrowed_->get();
}

void Control::ReplaceFont(UniqueFont font) {
  if (!font) return;
  ownFont_ = std::move(font);
  font_ = ownFont_.get();
  if (hwnd_) SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

// Goes straight to the class procedure, so a handler can ask for the default without coming back
// into its own OnMessage.
LRESULT Control::CallDefault(UINT msg, WPARAM wParam, LPARAM lParam) {
  return hwnd_ && classProc_ ? CallWindowProcW(classProc_, hwnd_, msg, wParam, lParam) : 0;
}

// Handles a colour request that Windows sent to the parent. The text colours are set in the DC
// from wParam, and the brush returned paints the rest; the brush stays owned on this side.
bool Control::Reflect(UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
  switch (msg) {
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, fontColor_);
      SetBkColor(dc, Color());
      result = reinterpret_cast<LRESULT>(BackgroundBrush());
      return true;
    }
    default:
      return false;
  }
}

bool Control::OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

bool Control::RouteChildMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!ChildOfMessage(msg, wParam, lParam)) return false;
  if (ReflectToChild(msg, wParam, lParam, result)) return true;
  HWND up = hwnd_ ? GetParent(hwnd_) : nullptr;
  if (!up) return false;
  // Nobody at this level took it, so the next window up gets it. From here the message counts as
  // handled, with whatever result comes back.
  result = SendMessageW(up, msg, wParam, lParam);
  return true;
}

LRESULT CALLBACK Control::ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // This copy keeps the class procedure at hand to the end, even if a handler removes the entry
  // meanwhile.
  const auto entry = Registry().Find(hwnd);
  if (!entry) return DefWindowProcW(hwnd, msg, wParam, lParam);
  Control* self = entry->control;
  // The last message a window gets. Clearing hwnd_ keeps the control's later calls and its
  // destructor off a dead handle.
  if (msg == WM_NCDESTROY) {
    Registry().Remove(hwnd);
    if (self) self->hwnd_ = nullptr;
    return CallWindowProcW(entry->original, hwnd, msg, wParam, lParam);
  }
  try {
    if (self && self->HasStaged()) {
      LRESULT answer = 0;
      if (self->AnswerFromStaged(msg, wParam, lParam, answer)) return answer;
      if (NeedsStagedContent(msg)) self->ApplyStaged();
    }
    if (msg == WM_SETCURSOR && ApplyScreenCursor()) return TRUE;
    // Help and Tab need only the window, so they still work when the control is gone. What they
    // take never reaches OnMessage.
    if (RouteHelp(hwnd, msg, wParam, lParam)) return TRUE;
    if (RouteTab(hwnd, msg, wParam)) return 0;
    LRESULT result = 0;
    if (self && self->OnMessage(msg, wParam, lParam, result)) return result;
  } catch (...) {
    // Nothing may leave a window procedure; the message gets its default.
    TraceCaughtFault(L"Control::ControlProc");
  }
  return CallWindowProcW(entry->original, hwnd, msg, wParam, lParam);
}

// Turns F1 in a control into one WM_HELP for the top-level window, naming the control that had the
// key. The top-level window itself is left alone, so the message cannot be sent round in a circle.
bool RouteHelp(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND form = GetAncestor(hwnd, GA_ROOT);
  if (!form || form == hwnd) return false;
  switch (msg) {
    case WM_KEYDOWN:
      if (wParam != VK_F1) return false;
      break;
    case WM_KEYF1:
      return true;  // would come back as a second WM_HELP
    case WM_HELP:
      // Straight to the form: not every class hands it to its parent.
      SendMessageW(form, WM_HELP, wParam, lParam);
      return true;
    default:
      return false;
  }
  HELPINFO info{};
  info.cbSize = sizeof(info);
  info.iContextType = HELPINFO_WINDOW;
  info.iCtrlId = GetDlgCtrlID(hwnd);
  info.hItemHandle = hwnd;
  GetCursorPos(&info.MousePos);
  // SendMessageW returns only after the form has handled it, so a pointer to the local info is
  // enough.
  SendMessageW(form, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
  return true;
}

bool RouteTab(HWND hwnd, UINT msg, WPARAM wParam) {
  // VK_TAB and the tab character are both 9, so this one test lets the key and its WM_CHAR
  // through. Other messages that happen to carry 9 are turned away below.
  if (wParam != VK_TAB) return false;
  if (msg == WM_CHAR) return true;  // the key's own character goes nowhere
  if (msg != WM_KEYDOWN) return false;
  HWND form = GetAncestor(hwnd, GA_ROOT);
  if (!form || form == hwnd) return false;
  const bool back = GetKeyState(VK_SHIFT) < 0;
  HWND next = GetNextDlgTabItem(form, hwnd, back ? TRUE : FALSE);
  if (next && next != hwnd) SetFocus(next);
  // Taken even when there is no other tab stop, so the control never sees the key press.
  return true;
}

HWND ChildOfMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
      // Null for a WM_COMMAND from a menu or an accelerator, which then counts as no child's
      // message.
      return reinterpret_cast<HWND>(lParam);
    case WM_NOTIFY:
      return lParam ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : nullptr;
    case WM_DRAWITEM:
      if (wParam == 0 || !lParam) return nullptr;  // a menu, not a control
      return reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
    default:
      return nullptr;
  }
}

// False when the message names no child, when the child is not a registered control, or when its
// Reflect declines; the caller then decides what to do.
bool ReflectToChild(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  Control* child = Control::FromHandle(ChildOfMessage(msg, wParam, lParam));
  return child && child->Reflect(msg, wParam, lParam, result);
}

}  // namespace forms

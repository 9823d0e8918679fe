#include "forms/form.h"

#include <commctrl.h>

#include <atomic>
#include <mutex>

#include "base/fault_trace.h"
#include "forms/form_icons.h"
#include "forms/screen_cursor.h"
#include "forms/window_text.h"

namespace forms {
namespace {

// Null until SetInstance is called; Instance() then answers with the executable's module.
std::atomic<HINSTANCE> g_instance{nullptr};
std::mutex g_classesLock;
// Names registered by RegisterFormClass, kept for UnregisterFormClasses; touched only under
// g_classesLock.
std::vector<std::wstring> g_classes;

template <class Fn>
Fn* UserFunction(const char* name) {
  // Looked up at run time because older Windows versions lack some of these functions; a direct
  // import would keep the module from loading there. Callers must handle null.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  FARPROC p = user32 ? GetProcAddress(user32, name) : nullptr;
  return reinterpret_cast<Fn*>(reinterpret_cast<void*>(p));
}

void EnsureCommonControls() {
  // The static initializer runs once per process, even when several threads arrive together.
  static const bool done = [] {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    return InitCommonControlsEx(&icc) != FALSE;
  }();
  (void)done;
}

// The class carries the layout's icons: a window of it shows them without
// being sent any, which costs Wine an icon conversion per window.
void RegisterFormClass(const wchar_t* className, WNDPROC proc, const FormIcons& icons) {
  const HINSTANCE instance = Instance();
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof(existing);
  if (GetClassInfoExW(instance, className, &existing)) {
    if (existing.lpfnWndProc != proc) throw LayoutError("window class taken by another window procedure");
    return;
  }
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hIcon = icons.big;
  wc.hIconSm = icons.small;
  wc.lpszClassName = className;
  if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    throw LayoutError("cannot register the form's window class");
  std::lock_guard<std::mutex> lock(g_classesLock);
  g_classes.emplace_back(className);
}

int WindowDpi(HWND hwnd) {
  using GetDpiForWindowFn = UINT WINAPI(HWND);
  static GetDpiForWindowFn* const getDpi = UserFunction<GetDpiForWindowFn>("GetDpiForWindow");
  if (getDpi && hwnd) {
    const UINT dpi = getDpi(hwnd);
    if (dpi >= 48 && dpi <= 960) return static_cast<int>(dpi);
  }
  using GetDpiForSystemFn = UINT WINAPI();
  static GetDpiForSystemFn* const systemDpi = UserFunction<GetDpiForSystemFn>("GetDpiForSystem");
  if (systemDpi && !hwnd) {
    const UINT dpi = systemDpi();
    if (dpi >= 48 && dpi <= 960) return static_cast<int>(dpi);
  }
  ScreenDc dc;
  const int dpi = dc.get() ? GetDeviceCaps(dc.get(), LOGPIXELSX) : 96;
  return (dpi >= 48 && dpi <= 960) ? dpi : 96;
}

}  // namespace

void SetInstance(HINSTANCE instance) { g_instance.store(instance); }

HINSTANCE Instance() {
  const HINSTANCE h = g_instance.load();
  return h ? h : GetModuleHandleW(nullptr);
}

void UnregisterFormClasses() {
  {
    std::lock_guard<std::mutex> lock(g_classesLock);
    for (const auto& name : g_classes) UnregisterClassW(name.c_str(), Instance());
    g_classes.clear();
  }
  ReleaseFormIcons();
}

ControlEntry& Form::Design::operator[](const Control& control) {
  const std::wstring& name = form_.BindingOf(control).name;
  for (auto& entry : layout_.controls)
    if (entry.name == name) return entry;
  throw LayoutError("layout lacks a bound control");
}

Form::Form() = default;

// Reached with a live window when a form is deleted directly or its construction fails; after
// LeaveDispatch's own delete, hwnd_ is already null.
Form::~Form() {
  if (hwnd_) {
    // Destroyed from C++: the derived parts are gone, so no event may run.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
}

// MulDiv rounds to the nearest pixel: 13 design pixels at 120 DPI are 16.25 and give 16.
int Form::Scale(int designPixels) const { return MulDiv(designPixels, dpi_, 96); }

UniqueFont Form::MakeFont(int designHeight) const {
  return UniqueFont(CreateFontW(Scale(designHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, fontFace_.c_str()));
}

void Form::Bind(std::wstring_view name, Control& control, int id) {
  if (hwnd_ || constructing_) throw LayoutError("controls are bound before construction");
  // Name, control and id must each be unique, since CreateControls matches by name and child
  // messages carry the id. The control is only pointed to, not owned.
  for (const auto& b : bindings_)
    if (b.name == name || b.control == &control || b.id == id)
      throw LayoutError("control bound twice");
  bindings_.push_back({std::wstring(name), &control, id});
}

HDC Form::MeasuringDc() {
  if (!constructing_) return nullptr;
  if (!measuringDc_) measuringDc_.emplace();
  return measuringDc_->get();
}

const Form::Binding& Form::BindingOf(const Control& control) const {
  for (const auto& b : bindings_)
    if (b.control == &control) return b;
  throw LayoutError("control not bound to this form");
}

void Form::CheckBindings(const FormLayout& layout) const {
  for (const auto& b : bindings_) {
    const ControlEntry* entry = layout.Find(b.name);
    if (!entry) throw LayoutError("layout lacks a bound control");
    if (entry->kind != b.control->Kind()) throw LayoutError("layout gives a control of another kind");
  }
}

void Form::Construct(HWND owner, const wchar_t* className, const wchar_t* layoutName) {
  if (hwnd_ || windowGone_) throw LayoutError("form constructed twice");
  FormLayout layout = LoadLayout(Instance(), layoutName);
  CheckBindings(layout);
  if (OnPrepare) {
    Design design(*this, layout);
    OnPrepare(design);
  }
  const FormSettings& settings = layout.form;
  EnsureCommonControls();
  RegisterFormClass(className, WindowProc, LayoutIcons(Instance(), settings.icon));

  color_ = settings.color;
  helpContext_ = settings.helpContext;
  fontFace_ = settings.fontFace;
  brush_.reset(CreateSolidBrush(color_));

  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  DWORD exStyle = WS_EX_CONTROLPARENT;
  if (settings.dialogBorder) {
    exStyle |= WS_EX_DLGMODALFRAME;
  } else {
    style |= WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  }
  if (settings.stayOnTop) exStyle |= WS_EX_TOPMOST;

  constructing_ = true;
  ++dispatchDepth_;
  struct EndConstruction {
    Form* self;
    ~EndConstruction() {
      self->measuringDc_.reset();
      self->constructing_ = false;
      --self->dispatchDepth_;
    }
  } end{this};

  // Made where it stays: a window moved after it is made costs Wine a
  // reconfiguration. A new window takes its owner's DPI, or the system's.
  dpi_ = WindowDpi(owner);
  RECT place = Placement(settings, owner, style, exStyle);
  CreateWindowExW(exStyle, className, settings.caption.c_str(), style, place.left, place.top,
                  place.right - place.left, place.bottom - place.top, owner, nullptr, Instance(), this);
  if (!hwnd_) throw LayoutError("cannot create the form's window");
  staged_.Attach(hwnd_);
  if (const int dpi = WindowDpi(hwnd_); dpi != dpi_) {
    dpi_ = dpi;
    place = Placement(settings, owner, style, exStyle);
    SetWindowPos(hwnd_, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  FitClientArea(settings);
  font_ = MakeFont(settings.fontHeight);
  fallbackFont_ = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  ShowIcons(settings.icon);
  CreateControls(layout);
  // OnCreate failing is the construction failing: the caller hears of it.
  if (OnCreate) OnCreate();
  if (windowGone_ || !hwnd_) throw LayoutError("form destroyed while it was created");
}

void Form::CreateControls(const FormLayout& layout) {
  for (const auto& entry : layout.controls) {
    const Binding* binding = nullptr;
    const Binding* parent = nullptr;
    for (const auto& b : bindings_) {
      if (b.name == entry.name) binding = &b;
      if (!entry.parent.empty() && b.name == entry.parent) parent = &b;
    }
    if (!binding) throw LayoutError("layout control has no member to live in");
    if (!entry.parent.empty() && !parent) throw LayoutError("layout parent has no member");
    binding->control->Create(*this, parent ? parent->control : nullptr, entry, binding->id);
  }
}

RECT Form::Placement(const FormSettings& settings, HWND owner, DWORD style, DWORD exStyle) const {
  RECT r{0, 0, Scale(settings.clientWidth), Scale(settings.clientHeight)};
  using AdjustForDpiFn = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
  static AdjustForDpiFn* const adjustForDpi = UserFunction<AdjustForDpiFn>("AdjustWindowRectExForDpi");
  if (!(adjustForDpi && adjustForDpi(&r, style, FALSE, exStyle, static_cast<UINT>(dpi_))))
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
  const int w = r.right - r.left, h = r.bottom - r.top;

  int x = 0, y = 0;
  if (settings.centered) {
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    // Without an owner, the monitor a window made at the origin would be on.
    HMONITOR mon = owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY)
                         : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (mon && GetMonitorInfoW(mon, &mi)) area = mi.rcMonitor;
    x = area.left + (area.right - area.left - w) / 2;
    y = area.top + (area.bottom - area.top - h) / 2;
  }
  return RECT{x, y, x + w, y + h};
}

void Form::FitClientArea(const FormSettings& settings) {
  // The frame the system draws may differ from what it predicted; the
  // client area is what the layout promises.
  RECT client, window;
  if (!GetClientRect(hwnd_, &client) || !GetWindowRect(hwnd_, &window)) return;
  const int dw = Scale(settings.clientWidth) - client.right;
  const int dh = Scale(settings.clientHeight) - client.bottom;
  if (dw || dh)
    SetWindowPos(hwnd_, nullptr, window.left - dw / 2, window.top - dh / 2, window.right - window.left + dw,
                 window.bottom - window.top + dh, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::ShowIcons(const std::wstring& iconName) {
  // Only a window whose class shows other icons than its layout's (a class
  // registered before by another form) is sent its own.
  const FormIcons icons = LayoutIcons(Instance(), iconName);
  const auto classIcon = [&](int index) { return reinterpret_cast<HICON>(GetClassLongPtrW(hwnd_, index)); };
  if (classIcon(GCLP_HICON) != icons.big)
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icons.big));
  if (classIcon(GCLP_HICONSM) != icons.small)
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icons.small));
}

void Form::Show() {
  if (hwnd_) ShowWindow(hwnd_, SW_SHOWNORMAL);
}

void Form::Close() {
  if (!hwnd_) return;
  ++dispatchDepth_;
  bool canClose = true;
  if (OnCloseQuery && !Contained(L"Form::OnCloseQuery", [&] { OnCloseQuery(canClose); }))
    canClose = false;
  CloseAction action = CloseAction::Hide;
  if (canClose && OnClose && !Contained(L"Form::OnClose", [&] { OnClose(action); }))
    action = CloseAction::None;
  if (canClose && hwnd_) {
    switch (action) {
      case CloseAction::None: break;
      case CloseAction::Hide: ShowWindow(hwnd_, SW_HIDE); break;
      case CloseAction::Minimize: ShowWindow(hwnd_, SW_MINIMIZE); break;
      case CloseAction::Free: DestroyWindow(hwnd_); break;
    }
  }
  LeaveDispatch();
}

std::wstring Form::Caption() const { return TextOf(hwnd_); }

void Form::SetCaption(const std::wstring& caption) {
  if (hwnd_) SetWindowTextW(hwnd_, caption.c_str());
}

bool Form::HandleMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

void Form::RunHelp() {
  bool callHelp = true;
  if (OnHelp) Contained(L"Form::OnHelp", [&] { OnHelp(HELP_CONTEXT, helpContext_, callHelp); });
  // The host owns help: the platform's own help is never started from here.
}

bool Form::LeaveDispatch() {
  // If a handler at depth 1 pumps messages and the window dies at depth 2, the inner call leaves
  // with depth 1 and only the outer one deletes.
  if (--dispatchDepth_ == 0 && windowGone_ && !constructing_) {
    delete this;
    return true;
  }
  return false;
}

LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Form* self = nullptr;
  if (msg == WM_NCCREATE) {
    self = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    if (self) self->hwnd_ = hwnd;
  } else {
    self = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  }
  if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);

  ++self->dispatchDepth_;
  LRESULT result = 0;
  try {
    result = self->Dispatch(hwnd, msg, wParam, lParam);
  } catch (...) {
    TraceCaughtFault(L"Form::WindowProc");
    result = 0;  // nothing may leave a window procedure
  }
  self->LeaveDispatch();
  return result;
}

LRESULT Form::Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  switch (msg) {
    case WM_NCDESTROY:
      staged_.Detach();
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      windowGone_ = true;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
      if (OnDestroy) Contained(L"Form::OnDestroy", [&] { OnDestroy(); });
      return 0;
    case WM_CLOSE:
      Close();  // the form may be freed at the end of this dispatch, not before
      return 0;
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush_ ? brush_.get() : GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_HELP:
      RunHelp();
      return TRUE;
    case WM_KEYF1:
      return 0;  // F1 on the form itself is taken at WM_KEYDOWN
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        RunHelp();
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (ApplyScreenCursor()) return TRUE;
      break;
    case WM_TIMER:
      if (staged_.OnTimer(wParam)) return 0;
      break;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      if (ReflectToChild(msg, wParam, lParam, result)) return result;
      break;
    default:
      break;
  }
  bool handled = false;
  Contained(L"Form::HandleMessage", [&] { handled = HandleMessage(msg, wParam, lParam, result); });
  if (handled) return result;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace forms

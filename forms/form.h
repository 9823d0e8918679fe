// A top-level form of its own window class, built from a layout resource,
// with the five events of a VCL form. Not a dialog: every message, 1024
// included, reaches the form as itself.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/control.h"
#include "forms/gdi_owner.h"
#include "forms/layout.h"
#include "forms/staged_display.h"

namespace forms {

enum class CloseAction { None, Hide, Free, Minimize };

// [UI thread] for every member.
//
// Lifetime: a constructed form belongs to its window. When the window is
// destroyed (close action Free, DestroyWindow, its owner going away) the
// object deletes itself, but only once the outermost message dispatch for the
// window has returned, so a handler that pumps messages never finds itself
// freed. Forms are therefore made with `new`; deleting one directly destroys
// its window silently, without events.
class Form {
 public:
  // What the form and its controls are made with: their layout entries, which
  // OnPrepare may change. Valid only during OnPrepare.
  class Design {
   public:
    FormSettings& Window() { return layout_.form; }
    // The entry of a bound control; throws LayoutError for any other.
    ControlEntry& operator[](const Control& control);

   private:
    friend class Form;
    Design(const Form& form, FormLayout& layout) : form_(form), layout_(layout) {}
    const Form& form_;
    FormLayout& layout_;
  };

  Form();
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  HWND Handle() const { return hwnd_; }

  // Events, as the platform's form has them. Each call is contained: an
  // exception from a handler ends that handler and nothing else.
  // Once, before any window exists: the caption, texts and states to make
  // the form and its controls with, so that each is made as it is shown.
  // Like OnCreate it is not contained: a throw fails the construction.
  std::function<void(Design& design)> OnPrepare;
  std::function<void()> OnCreate;  // once, before Construct returns
  std::function<void(bool& canClose)> OnCloseQuery;
  std::function<void(CloseAction& action)> OnClose;
  std::function<void()> OnDestroy;  // the window is going; controls still exist
  // Return true when handled; set callHelp false to keep the platform's help away.
  std::function<bool(WORD command, LONG_PTR data, bool& callHelp)> OnHelp;

  void Show();
  // Asks to close, as the close box does: OnCloseQuery, then OnClose.
  void Close();

  std::wstring Caption() const;
  void SetCaption(const std::wstring& caption);
  int HelpContext() const { return helpContext_; }
  COLORREF Color() const { return color_; }

  // Monitor DPI of the window and a length at 96 DPI scaled to it.
  int Dpi() const { return dpi_; }
  int Scale(int designPixels) const;

  // Every control's window takes its staged content now (see
  // StagedDisplay); for the moments a person must see at once.
  void CatchUp() { staged_.CatchUp(); }
  bool HasStagedContent() const { return staged_.Pending(); }

  // [forms] Shared with the controls.
  void Staged(Control& control) { staged_.Staged(control); }
  void ForgetStaged(Control& control) { staged_.Forget(control); }
  HFONT Font() const { return font_.get() ? font_.get() : fallbackFont_; }
  HBRUSH Brush() const { return brush_.get(); }
  UniqueFont MakeFont(int designHeight) const;
  // A screen DC to measure with while the form is constructed, one for all
  // its controls; null at any other time.
  HDC MeasuringDc();

 protected:
  // Registers `control` under its layout name with the child-window id it
  // must carry. Call before Construct.
  void Bind(std::wstring_view name, Control& control, int id);

  // Creates the window of class `className` owned by `owner`, makes every
  // bound control from layout resource `layoutName` as OnPrepare leaves it
  // and runs OnCreate.
  // Throws when the layout is missing or malformed, or a window cannot be
  // made; the destructor then cleans up.
  void Construct(HWND owner, const wchar_t* className, const wchar_t* layoutName);

  // Any message the form does not handle itself (WM_USER, WM_APP..., and
  // child notifications no control took). True with `result` when handled.
  // Exceptions are contained by the caller.
  virtual bool HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

 private:
  struct Binding {
    std::wstring name;
    Control* control;
    int id;
  };

  static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  void RunHelp();
  const Binding& BindingOf(const Control& control) const;
  void CheckBindings(const FormLayout& layout) const;
  // The window's rectangle on the screen for the layout's client size.
  RECT Placement(const FormSettings& settings, HWND owner, DWORD style, DWORD exStyle) const;
  void FitClientArea(const FormSettings& settings);
  void ShowIcons(const std::wstring& iconName);
  void CreateControls(const FormLayout& layout);
  // Ends a stretch of work on the form's behalf; the last one out frees a
  // form whose window is gone. `this` is dead when it returns true.
  bool LeaveDispatch();

  HWND hwnd_ = nullptr;
  std::vector<Binding> bindings_;
  int dispatchDepth_ = 0;
  bool windowGone_ = false;
  bool constructing_ = false;
  int dpi_ = 96;
  int helpContext_ = 0;
  std::wstring fontFace_;
  COLORREF color_ = RGB(192, 192, 192);
  UniqueBrush brush_;
  UniqueFont font_;
  HFONT fallbackFont_ = nullptr;
  std::optional<ScreenDc> measuringDc_;
  StagedDisplay staged_;
};

// Removes the window classes the forms layer registered; call when the
// module is unloaded, after its last form is gone.
void UnregisterFormClasses();

// [any thread] The module whose resources and window classes forms use: set
// once when the module is set up; the executable until then.
void SetInstance(HINSTANCE instance);
HINSTANCE Instance();

}  // namespace forms

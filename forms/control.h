// Base of every control of a form: a real child window of a standard class,
// subclassed (its window procedure replaced) so that it follows the form's
// colours, fonts, cursor and help.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "forms/gdi_owner.h"
#include "forms/layout.h"

namespace forms {

class Form;

// [UI thread] for every member. Once the window is gone every operation is a
// harmless no-op, so handlers running late never touch a dead handle.
class Control {
 public:
  Control() = default;
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  virtual ControlKind Kind() const = 0;

  HWND Handle() const { return hwnd_; }
  int Id() const { return id_; }
  const std::wstring& Name() const { return name_; }

  bool Enabled() const;
  void SetEnabled(bool enabled);
  bool Visible() const;
  void SetVisible(bool visible);

  // The control's colour; a control with none of its own shows its parent's.
  COLORREF Color() const;
  void SetColor(COLORREF color);
  COLORREF FontColor() const { return fontColor_; }
  void SetFontColor(COLORREF color);

  void Invalidate() const;

  // [forms] Makes the window from its layout entry; throws on failure.
  void Create(Form& form, Control* parent, const ControlEntry& entry, int id);

  // [forms] A notification or colour request about this control that its
  // parent received; true when handled, with the parent's result.
  virtual bool Reflect(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // The control of a child window of ours, or null.
  static Control* FromHandle(HWND hwnd);

  // [forms] Staged content (see StagedDisplay): whether any waits, and
  // putting it into the window itself.
  virtual bool HasStaged() const { return stagedText_.has_value(); }
  virtual void ApplyStaged();

 protected:
  // The standard window class and styles of this kind of control.
  virtual const wchar_t* WindowClass() const = 0;
  virtual DWORD Style(const ControlEntry& entry) const = 0;
  virtual DWORD ExStyle(const ControlEntry&) const { return 0; }
  // Colour when the layout gives none; nullopt: the parent's.
  virtual std::optional<COLORREF> DefaultColor() const { return std::nullopt; }
  // The kind's own set-up before its window exists, with its font chosen.
  virtual void Prepare(const ControlEntry&) {}
  // What the window is made with: every window is made once, with the text
  // and size it shows, since each change costs Wine a round of its own.
  virtual std::wstring CreationText(const ControlEntry& entry) const { return entry.caption; }
  virtual SIZE CreationSize(const ControlEntry& entry) const;
  // The kind's own set-up once the window exists.
  virtual void Setup(const ControlEntry&) {}
  // Messages of the control's own window, before its class sees them.
  virtual bool OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  LRESULT CallDefault(UINT msg, WPARAM wParam, LPARAM lParam);
  HBRUSH BackgroundBrush() const;
  HFONT Font() const { return font_; }
  // Takes over `font` for this control alone.
  void ReplaceFont(UniqueFont font);
  Form* OwnerForm() const { return form_; }
  // Window text, whatever its length; a staged text counts.
  std::wstring WindowText() const;
  // At once; a staged text is dropped.
  void PutWindowText(const std::wstring& text);
  // The window text as every reader gets it from now on (WM_GETTEXT,
  // WM_GETTEXTLENGTH); the window itself takes it at the form's next catch-up.
  void StageWindowText(std::wstring text);
  // Hands staged content to the form, which paces its catch-ups.
  void NoteStaged();
  // Answers a query from staged content; true with `result` when answered.
  virtual bool AnswerFromStaged(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Sends a child's notification up to our parent once no child handled it;
  // containers need this because a group box keeps what it receives.
  bool RouteChildMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

 private:
  static LRESULT CALLBACK ControlProc(HWND, UINT, WPARAM, LPARAM);

  Form* form_ = nullptr;
  Control* parent_ = nullptr;
  HWND hwnd_ = nullptr;
  WNDPROC classProc_ = nullptr;  // the standard class's own procedure
  int id_ = 0;
  std::wstring name_;
  std::optional<COLORREF> color_;
  COLORREF fontColor_ = RGB(0, 0, 0);
  UniqueBrush brush_;
  UniqueFont ownFont_;
  HFONT font_ = nullptr;
  std::optional<std::wstring> stagedText_;
};

// [forms] A DC to measure text with: the form's own while it is constructed,
// else a screen DC borrowed for the scope.
class MeasuringDc {
 public:
  explicit MeasuringDc(Form* form);
  MeasuringDc(const MeasuringDc&) = delete;
  MeasuringDc& operator=(const MeasuringDc&) = delete;
  HDC get() const { return dc_; }

 private:
  std::optional<ScreenDc> borrowed_;
  HDC dc_ = nullptr;
};

// The window's own F1 key, and WM_HELP, go to its top-level form as one
// WM_HELP. True when `msg` was taken.
bool RouteHelp(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Tab and Shift+Tab move the focus among the form's tab stops, as a dialog
// would; forms are no dialogs, so nobody else does it.
bool RouteTab(HWND hwnd, UINT msg, WPARAM wParam);

// The message TranslateMessage posts for F1 and DefWindowProc turns into
// WM_HELP (undocumented, stable since Windows 3.1).
inline constexpr UINT WM_KEYF1 = 0x004D;

// Finds the child window a parent's message is about, or null.
HWND ChildOfMessage(UINT msg, WPARAM wParam, LPARAM lParam);

// Gives the child control of a parent's message the first word.
bool ReflectToChild(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

}  // namespace forms

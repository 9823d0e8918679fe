// A form's layout as its text resource describes it: window settings and
// every control with its kind, parent, place (pixels at 96 DPI) and look.
#pragma once

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

class LayoutError : public std::runtime_error {
 public:
  explicit LayoutError(const std::string& what) : std::runtime_error(what) {}
};

enum class ControlKind { StatusBar, Panel, ProgressBar, GroupBox, Label, LatchButton, MaskEdit, Edit };

const wchar_t* KindName(ControlKind kind);

struct ControlEntry {
  std::wstring name;
  ControlKind kind = ControlKind::Label;
  std::wstring parent;  // empty: the form itself
  int left = 0, top = 0;
  std::optional<int> width, height;  // labels size themselves when absent
  std::optional<COLORREF> color;     // absent: the parent's colour
  std::optional<COLORREF> fontColor;
  std::optional<int> fontHeight;  // absent: the form's font
  std::wstring caption;           // caption or text, as designed
  std::wstring mask;
  int maxLength = 0;
  bool enabled = true;
  bool vertical = false;
  int rangeMin = 0, rangeMax = 100, step = 1, position = 0;
  std::vector<int> panels;  // status bar panel widths
  bool sizeGrip = false;
  int borderWidth = 1;
};

struct FormSettings {
  int clientWidth = 0, clientHeight = 0;
  COLORREF color = RGB(192, 192, 192);
  std::wstring fontFace = L"MS Sans Serif";
  int fontHeight = -11;
  COLORREF fontColor = RGB(0, 0, 0);
  std::wstring caption;
  int helpContext = 0;
  std::wstring icon;  // resource name; empty: none
  bool stayOnTop = false;
  bool dialogBorder = true;
  bool centered = true;
};

struct FormLayout {
  FormSettings form;
  std::vector<ControlEntry> controls;  // parents always before their children

  const ControlEntry* Find(std::wstring_view name) const;
};

// Throws LayoutError naming the line at fault.
FormLayout ParseLayout(std::wstring_view text);

// The RT_RCDATA resource `name` of `module`, UTF-8 text. Throws LayoutError
// when it is missing or malformed.
FormLayout LoadLayout(HINSTANCE module, const wchar_t* name);

}  // namespace forms

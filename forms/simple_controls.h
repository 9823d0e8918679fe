// Display controls: label, edit, status bar and progress bar.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "forms/control.h"

namespace forms {

// A STATIC text that sizes itself to its caption and lets its parent's
// colour show through.
class Label : public Control {
 public:
  ControlKind Kind() const override { return ControlKind::Label; }
  std::wstring Caption() const { return WindowText(); }
  void SetCaption(const std::wstring& caption);
  bool Reflect(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 protected:
  const wchar_t* WindowClass() const override { return L"STATIC"; }
  DWORD Style(const ControlEntry&) const override { return SS_LEFT | SS_NOPREFIX; }
  void Prepare(const ControlEntry& entry) override;
  SIZE CreationSize(const ControlEntry& entry) const override;

 private:
  // The size that shows `text` whole on one line; nullopt when nothing can measure.
  std::optional<SIZE> FittedSize(const std::wstring& text) const;
  void FitToText();
  bool autoSize_ = true;
};

// A single-line EDIT; in the layouts here it is a disabled display field.
class Edit : public Control {
 public:
  ControlKind Kind() const override { return ControlKind::Edit; }
  std::wstring Text() const { return WindowText(); }
  void SetText(const std::wstring& text) { PutWindowText(text); }
  // Readers get `text` at once; the window draws it at the next catch-up.
  void StageText(std::wstring text) { StageWindowText(std::move(text)); }

 protected:
  const wchar_t* WindowClass() const override { return L"EDIT"; }
  DWORD Style(const ControlEntry& entry) const override;
  DWORD ExStyle(const ControlEntry&) const override { return WS_EX_CLIENTEDGE; }
  std::optional<COLORREF> DefaultColor() const override { return RGB(255, 255, 255); }
  void Setup(const ControlEntry& entry) override;
};

// msctls_statusbar32 with fixed-width text panels.
class StatusBar : public Control {
 public:
  ControlKind Kind() const override { return ControlKind::StatusBar; }
  size_t PanelCount() const { return texts_.size(); }
  // Both throw RangeError for a panel that does not exist.
  void SetPanelText(size_t index, const std::wstring& text);
  std::wstring PanelText(size_t index) const;

 protected:
  const wchar_t* WindowClass() const override;
  DWORD Style(const ControlEntry& entry) const override;
  void Setup(const ControlEntry& entry) override;

 private:
  std::vector<std::wstring> texts_;
};

// msctls_progress32, vertical or horizontal.
class ProgressBar : public Control {
 public:
  ControlKind Kind() const override { return ControlKind::ProgressBar; }
  void SetRange(int min, int max);
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetPosition(int position);
  // PBM_GETPOS answers `position` (within the range) at once; the bar
  // moves at the form's next catch-up.
  void StagePosition(int position);
  int Position() const;

  bool HasStaged() const override { return stagedPosition_.has_value() || Control::HasStaged(); }
  void ApplyStaged() override;

 protected:
  const wchar_t* WindowClass() const override;
  DWORD Style(const ControlEntry& entry) const override;
  void Setup(const ControlEntry& entry) override;
  bool AnswerFromStaged(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 private:
  int min_ = 0, max_ = 100;
  std::optional<int> stagedPosition_;
};

}  // namespace forms

#include "forms/simple_controls.h"

#include <commctrl.h>

#include <algorithm>

#include "forms/form.h"
#include "base/range_error.h"

namespace forms {

void Label::Prepare(const ControlEntry& entry) { autoSize_ = !entry.width; }

SIZE Label::CreationSize(const ControlEntry& entry) const {
  if (!autoSize_) return Control::CreationSize(entry);
  return FittedSize(CreationText(entry)).value_or(SIZE{0, 0});
}

void Label::SetCaption(const std::wstring& caption) {
  PutWindowText(caption);
  FitToText();
  Invalidate();
}

std::optional<SIZE> Label::FittedSize(const std::wstring& text) const {
  MeasuringDc dc(OwnerForm());
  if (!dc.get()) return std::nullopt;
  SelectedObject font(dc.get(), Font());
  RECT r{0, 0, 0, 0};
  DrawTextW(dc.get(), text.empty() ? L" " : text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  return SIZE{text.empty() ? 0 : r.right, r.bottom};
}

void Label::FitToText() {
  if (!Handle() || !autoSize_) return;
  const std::optional<SIZE> size = FittedSize(WindowText());
  if (!size) return;
  SetWindowPos(Handle(), nullptr, 0, 0, size->cx, size->cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Label::Reflect(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (!Control::Reflect(msg, wParam, lParam, result)) return false;
  // The text background stays transparent, so the glyphs do not paint boxes over what lies behind.
  if (msg == WM_CTLCOLORSTATIC) SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
  return true;
}

DWORD Edit::Style(const ControlEntry&) const { return ES_AUTOHSCROLL | ES_LEFT | WS_TABSTOP; }

void Edit::Setup(const ControlEntry& entry) {
  // A maximum of 0 means none was given and leaves the class's own limit in force.
  if (entry.maxLength > 0) SendMessageW(Handle(), EM_LIMITTEXT, static_cast<WPARAM>(entry.maxLength), 0);
}

const wchar_t* StatusBar::WindowClass() const { return STATUSCLASSNAMEW; }

DWORD StatusBar::Style(const ControlEntry& entry) const {
  // Placed where the layout says, not where the bar would put itself.
  return CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER | (entry.sizeGrip ? SBARS_SIZEGRIP : 0);
}

void StatusBar::Setup(const ControlEntry& entry) {
  std::vector<int> rights;
  int right = 0;
  for (int w : entry.panels) {
    right = CheckedAdd(right, OwnerForm()->Scale(w));
    rights.push_back(right);
  }
  if (rights.empty()) rights.push_back(-1);
  if (rights.size() > 255) throw LayoutError("too many status panels");
  SendMessageW(Handle(), SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
  // New parts are empty: nothing to send them.
  texts_.assign(rights.size(), std::wstring());
}

void StatusBar::SetPanelText(size_t index, const std::wstring& text) {
  if (index >= texts_.size()) throw RangeError("status panel " + std::to_string(index) + " does not exist");
  texts_[index] = text;
  if (Handle()) SendMessageW(Handle(), SB_SETTEXTW, index, reinterpret_cast<LPARAM>(texts_[index].c_str()));
}

std::wstring StatusBar::PanelText(size_t index) const {
  if (index >= texts_.size()) throw RangeError("status panel " + std::to_string(index) + " does not exist");
  return texts_[index];
}

const wchar_t* ProgressBar::WindowClass() const { return PROGRESS_CLASSW; }

DWORD ProgressBar::Style(const ControlEntry& entry) const { return entry.vertical ? PBS_VERTICAL : 0; }

void ProgressBar::Setup(const ControlEntry& entry) {
  SetRange(entry.rangeMin, entry.rangeMax);
  SendMessageW(Handle(), PBM_SETSTEP, static_cast<WPARAM>(entry.step), 0);
  SetPosition(entry.position);
}

void ProgressBar::SetRange(int min, int max) {
  // Refusing a reversed range also protects StagePosition, as std::clamp needs its lower bound not
  // to exceed the upper.
  if (min > max) throw RangeError("empty progress range");
  min_ = min;
  max_ = max;
  if (Handle()) SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min), static_cast<LPARAM>(max));
}

void ProgressBar::SetPosition(int position) {
  // Drops an older staged position, which would otherwise overwrite this one at the next
  // ApplyStaged.
  stagedPosition_.reset();
  if (Handle()) SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void ProgressBar::StagePosition(int position) {
  if (!Handle()) return;
  // What the bar itself would report: it keeps its position within the range.
  stagedPosition_ = std::clamp(position, min_, max_);
  NoteStaged();
}

void ProgressBar::ApplyStaged() {
  Control::ApplyStaged();
  if (!stagedPosition_) return;
  const int position = *stagedPosition_;
  stagedPosition_.reset();
  if (Handle()) SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

bool ProgressBar::AnswerFromStaged(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == PBM_GETPOS && stagedPosition_) {
    result = *stagedPosition_;
    return true;
  }
  return Control::AnswerFromStaged(msg, wParam, lParam, result);
}

int ProgressBar::Position() const {
  // The query passes through AnswerFromStaged, so a staged position is returned before the bar has
  // drawn it.
  return Handle() ? static_cast<int>(SendMessageW(Handle(), PBM_GETPOS, 0, 0)) : 0;
}

}  // namespace forms

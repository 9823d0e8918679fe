#include "forms/mask_edit.h"

#include <cstring>

#include "forms/form.h"

namespace forms {
namespace {

// The clipboard, held open for the scope only.
class OpenClipboardScope {
 public:
  explicit OpenClipboardScope(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
  ~OpenClipboardScope() {
    if (open_) CloseClipboard();
  }
  OpenClipboardScope(const OpenClipboardScope&) = delete;
  OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
  bool ok() const { return open_; }

 private:
  bool open_;
};

// Keeps a global memory block locked for the scope. A null handle is allowed and makes get()
// return null, as a failed lock does.
class GlobalLockScope {
 public:
  explicit GlobalLockScope(HGLOBAL h) : h_(h), p_(h ? GlobalLock(h) : nullptr) {}
  ~GlobalLockScope() {
    if (p_) GlobalUnlock(h_);
  }
  GlobalLockScope(const GlobalLockScope&) = delete;
  GlobalLockScope& operator=(const GlobalLockScope&) = delete;
  void* get() const { return p_; }

 private:
  HGLOBAL h_;
  void* p_;
};

// Ctrl with a letter arrives in WM_CHAR as the letter's place in the alphabet, so Ctrl+C is 3.
constexpr wchar_t kCtrlC = 3, kCtrlV = 22, kCtrlX = 24, kCtrlA = 1;

}  // namespace

void MaskEdit::Prepare(const ControlEntry& entry) {
  mask_ = std::make_unique<EditMask>(entry.mask.empty() ? L"9" : entry.mask);
}

std::wstring MaskEdit::CreationText(const ControlEntry& entry) const { return mask_->Normalize(entry.caption); }

void MaskEdit::Setup(const ControlEntry& entry) {
  SendMessageW(Handle(), EM_LIMITTEXT, mask_->Length(), 0);
  SetMargins();
  FitFontToWidth(entry);
}

void MaskEdit::SetMargins() {
  SendMessageW(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(1, 0));
}

void MaskEdit::FitFontToWidth(const ControlEntry& entry) {
  // A face substituted for the designed one may be wider; the whole value
  // must stay readable, so the font shrinks until it fits. The font the
  // field was made with is tried first: it nearly always fits.
  RECT text{};
  SendMessageW(Handle(), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
  const int room = text.right - text.left - 1;  // the caret behind the last digit
  const std::wstring sample = mask_->Normalize(std::wstring(mask_->Length(), L'0'));
  MeasuringDc dc(OwnerForm());
  if (!dc.get() || room <= 0) return;
  const auto fits = [&](HFONT font) {
    SIZE size{};
    SelectedObject selected(dc.get(), font);
    GetTextExtentPoint32W(dc.get(), sample.c_str(), static_cast<int>(sample.size()), &size);
    return size.cx <= room;
  };
  if (fits(Font())) return;
  // The field's own font is the one of the design height when it has one.
  const int designHeight = entry.fontHeight.value_or(-11);
  for (int height = entry.fontHeight ? designHeight + 1 : designHeight; height < -6; ++height) {
    UniqueFont font = OwnerForm()->MakeFont(height);
    if (!font) return;
    if (fits(font.get())) {
      ReplaceFont(std::move(font));
      SetMargins();  // a new font brings its own margins
      return;
    }
  }
}

std::wstring MaskEdit::Text() const {
  if (!mask_) return {};
  return mask_->Value(WindowText());
}

void MaskEdit::SetText(const std::wstring& text) {
  if (mask_) PutWindowText(mask_->Normalize(text));
}

void MaskEdit::StageText(const std::wstring& text) {
  if (mask_) StageWindowText(mask_->Normalize(text));
}

// Uses the pointer form of EM_GETSEL, because its packed return value has just 16 bits for each
// end. The result always has end at or after start, so callers may subtract them.
void MaskEdit::Selection(size_t& start, size_t& end) const {
  DWORD s = 0, e = 0;
  SendMessageW(Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  start = s;
  end = e < s ? s : e;
}

void MaskEdit::DeleteSelection() {
  size_t start, end;
  Selection(start, end);
  std::wstring shown = WindowText();
  mask_->Delete(shown, start, end);
  Show(shown, start);
}

void MaskEdit::Show(const std::wstring& shown, size_t caret) {
  // Through the class itself: our WM_SETTEXT would normalise it again.
  CallDefault(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  // Setting the text moves the caret to the start, so it has to be placed again afterwards.
  CallDefault(EM_SETSEL, caret, caret);
  CallDefault(EM_SCROLLCARET, 0, 0);
}

void MaskEdit::CopySelection() {
  size_t start, end;
  Selection(start, end);
  if (end <= start) return;
  const std::wstring part = WindowText().substr(start, end - start);
  OpenClipboardScope clip(Handle());
  if (!clip.ok()) return;
  EmptyClipboard();
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (part.size() + 1) * sizeof(wchar_t));
  if (!mem) return;
  {
    // The inner scope unlocks the block before it is handed to the clipboard.
    GlobalLockScope lock(mem);
    if (!lock.get()) {
      GlobalFree(mem);
      return;
    }
    memcpy(lock.get(), part.c_str(), (part.size() + 1) * sizeof(wchar_t));
  }
  // On success the system owns the block and it must not be freed here; on failure it is still
  // ours.
  if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
}

void MaskEdit::PasteClipboard() {
  std::wstring clipText;
  {
    OpenClipboardScope clip(Handle());
    if (!clip.ok()) return;
    HGLOBAL mem = GetClipboardData(CF_UNICODETEXT);
    GlobalLockScope lock(mem);
    if (!lock.get()) return;
    // The block's size bounds the search for the terminator, so text without one is not read past
    // its end.
    const size_t cap = GlobalSize(mem) / sizeof(wchar_t);
    const auto* p = static_cast<const wchar_t*>(lock.get());
    size_t n = 0;
    while (n < cap && p[n]) ++n;
    clipText.assign(p, n);
  }
  size_t start, end;
  Selection(start, end);
  std::wstring shown = WindowText();
  if (mask_->Paste(shown, start, end, clipText)) Show(shown, start);
}

bool MaskEdit::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Messages that arrive before Setup has built the mask, such as those during window creation,
  // get the default handling.
  if (!mask_) return false;
  size_t start = 0, end = 0;
  switch (msg) {
    case WM_CHAR: {
      const auto ch = static_cast<wchar_t>(wParam);
      result = 0;
      // Copying and selecting leave the text unchanged, so the EDIT class may handle them itself.
      if (ch == kCtrlC || ch == kCtrlA) return false;
      if (ch == kCtrlV) {
        PasteClipboard();
        return true;
      }
      if (ch == kCtrlX) {
        CopySelection();
        SendMessageW(Handle(), WM_CLEAR, 0, 0);
        return true;
      }
      if (ch == L'\t' || ch == L'\r' || ch == 27) return false;
      Selection(start, end);
      std::wstring shown = WindowText();
      if (ch == L'\b') {
        mask_->Backspace(shown, start, end);
        Show(shown, start);
      } else if (mask_->Type(shown, start, end, ch)) {
        Show(shown, start);
      }
      return true;  // refused characters go nowhere
    }
    case WM_KEYDOWN:
      if (wParam == VK_DELETE) {
        DeleteSelection();
        result = 0;
        return true;
      }
      return false;
    case WM_PASTE:
      PasteClipboard();
      result = 0;
      return true;
    case WM_CUT:
      CopySelection();
      [[fallthrough]];
    case WM_CLEAR:
      DeleteSelection();
      result = 0;
      return true;
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const wchar_t*>(lParam);
      const std::wstring shown = mask_->Normalize(text ? text : L"");
      result = CallDefault(WM_SETTEXT, wParam, reinterpret_cast<LPARAM>(shown.c_str()));
      // A new value is read from its start, the hours.
      CallDefault(EM_SETSEL, 0, 0);
      CallDefault(EM_SCROLLCARET, 0, 0);
      return true;
    }
    // These messages also carry characters, which would otherwise enter the text without passing
    // the mask.
    case WM_IME_CHAR:
    case WM_UNICHAR:
      result = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace forms

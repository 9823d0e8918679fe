#include "module/texts.h"

#include <windows.h>

#include <algorithm>
#include <array>

#include "module/module_state.h"

namespace {
constexpr std::array<uint16_t, 13> kLanguages = {1, 4, 7, 9, 10, 12, 13, 16, 17, 22, 25, 33, 57};
constexpr uint16_t kEnglish = 9;
}  // namespace

bool IsKnownLanguage(uint16_t lang) {
  return std::find(kLanguages.begin(), kLanguages.end(), lang) != kLanguages.end();
}

std::wstring LoadText(uint16_t n) {
  uint16_t lang = module::LangNum();
  if (!IsKnownLanguage(lang)) {
    lang = kEnglish;
    module::SetLangNum(lang);
  }
  const UINT id = static_cast<UINT>(lang) * 1000u + n;
  // With a zero buffer size LoadStringW hands out a read-only pointer into
  // the resource itself, so no text is ever cut.
  const wchar_t* text = nullptr;
  const int len = LoadStringW(module::Instance(), id, reinterpret_cast<LPWSTR>(&text), 0);
  if (len <= 0 || !text) return {};
  return std::wstring(text, static_cast<size_t>(len));
}

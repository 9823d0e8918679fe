/*
 * Finds a layout resource in the module, converts its UTF-8 bytes to UTF-16 and passes the text to
 * ParseLayout, reporting each failure as a LayoutError.
 */
#include <string>

#include "forms/layout.h"

namespace forms {

FormLayout LoadLayout(HINSTANCE module, const wchar_t* name) {
  HRSRC res = FindResourceW(module, name, MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!res) throw LayoutError("form layout resource not found");
  HGLOBAL loaded = LoadResource(module, res);
  const DWORD size = SizeofResource(module, res);
  const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (!bytes || size == 0) throw LayoutError("form layout resource is empty");

  std::string_view utf8(bytes, size);
  // A byte order mark would otherwise become part of the first line's head word.
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);
  // windres may pad the resource with zero bytes.
  while (!utf8.empty() && utf8.back() == '\0') utf8.remove_suffix(1);
  // ParseLayout throws for empty text, so this reports a missing form line rather than returning
  // an empty layout.
  if (utf8.empty()) return ParseLayout(L"");
  // The limit also keeps the casts to int below in range.
  if (utf8.size() > 1u << 20) throw LayoutError("form layout resource too large");
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) throw LayoutError("form layout resource is not UTF-8");
  std::wstring text(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      text.data(), n);
  return ParseLayout(text);
}

}  // namespace forms

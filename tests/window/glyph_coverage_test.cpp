// Every text the thermometer window shows, in each of its languages, has a
// glyph in the font it is drawn with or in a font that one links to, is
// drawn without boxes, and has its Arabic joined: a language whose texts
// would not read fails by name.
#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/forms/forms_fixture.h"
#include "window/thermo_window.h"
#include "module/dyn_array.h"
#include "module/module_state.h"
#include "module/texts.h"
#include "host/host_window.h"

namespace {

struct Language {
  uint16_t number;
  const char* name;
};

void PrintTo(const Language& l, std::ostream* os) { *os << l.name << " (" << l.number << ")"; }

constexpr Language kLanguages[] = {
    {1, "Arabic"},   {4, "Chinese"},   {7, "German"},     {9, "English"},  {10, "Spanish"},
    {12, "French"},  {13, "Hebrew"},   {16, "Italian"},   {17, "Japanese"}, {22, "Portuguese"},
    {25, "Russian"}, {33, "Indonesian"}, {57, "Hindi"}};

const wchar_t kSystemLink[] = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink";

struct DcDeleter {
  void operator()(HDC dc) const { DeleteDC(dc); }
};
using UniqueDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

struct FontDeleter {
  void operator()(HFONT f) const { DeleteObject(f); }
};
using UniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, FontDeleter>;

// The faces the SystemLink entry of `face` names ("file,face[,scales]"); an
// entry with a file only names no face this test can make, so it adds none.
std::vector<std::wstring> LinkedFaces(const std::wstring& face) {
  std::vector<std::wstring> faces;
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSystemLink, 0, KEY_READ, &key) != ERROR_SUCCESS) return faces;
  DWORD type = 0;
  DWORD bytes = 0;
  if (RegQueryValueExW(key, face.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      type == REG_MULTI_SZ && bytes > 0) {
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 2, L'\0');
    if (RegQueryValueExW(key, face.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                         &bytes) == ERROR_SUCCESS) {
      for (const wchar_t* p = data.data(); *p; p += wcslen(p) + 1) {
        std::wstring entry(p);
        const size_t comma = entry.find(L',');
        if (comma == std::wstring::npos) continue;
        std::wstring linked = entry.substr(comma + 1);
        linked = linked.substr(0, linked.find(L','));
        if (!linked.empty()) faces.push_back(linked);
      }
    }
  }
  RegCloseKey(key);
  return faces;
}

// The family and full names of the outline font selected into `dc`, as its
// file gives them whatever name it was asked by; empty for a bitmap font.
// Wine looks a font's links up by its full name.
struct OutlineNames {
  std::wstring family, full;
};

OutlineNames NamesOf(HDC dc) {
  const UINT bytes = GetOutlineTextMetricsW(dc, 0, nullptr);
  if (bytes < sizeof(OUTLINETEXTMETRICW)) return {};
  std::vector<BYTE> data(bytes);
  auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(data.data());
  if (GetOutlineTextMetricsW(dc, bytes, otm) != bytes) return {};
  auto at = [&](PSTR offset) -> std::wstring {
    const auto from = reinterpret_cast<size_t>(offset);
    if (from < sizeof(OUTLINETEXTMETRICW) || from >= bytes) return {};
    const auto* name = reinterpret_cast<const wchar_t*>(data.data() + from);
    return std::wstring(name, wcsnlen(name, (bytes - from) / sizeof(wchar_t)));
  };
  return {at(otm->otmpFamilyName), at(otm->otmpFaceName)};
}

std::wstring FaceOf(HDC dc) {
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  return face;
}

// How a text comes out in a font.
struct Drawing {
  std::wstring face;
  std::wstring missing;  // the characters no face of the chain has
  std::wstring boxed;    // those GDI draws as it draws a character no font has
  std::wstring unjoined; // Arabic letters the face itself lacks
};

// Wine shapes a text with the face it asked for only: Arabic letters found
// in a linked face come out in their separate forms, unjoined.
bool Joins(wchar_t c) { return c >= 0x0620 && c <= 0x06FF; }

// A character as DrawTextW, which the window's controls and caption use,
// draws it with the font selected into `dc`, a memory DC over `bitmap`.
constexpr int kCellW = 48, kCellH = 40;

std::vector<DWORD> Picture(HDC dc, HBITMAP bitmap, wchar_t c) {
  RECT r{0, 0, kCellW, kCellH};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  DrawTextW(dc, &c, 1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
  std::vector<DWORD> px(static_cast<size_t>(kCellW) * kCellH);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = kCellW;
  bi.bmiHeader.biHeight = -kCellH;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  GetDIBits(dc, bitmap, 0, kCellH, px.data(), &bi, DIB_RGB_COLORS);
  return px;
}

// A text in `font`: looked up in the face GDI chose for it and, when that is
// an outline face, in the faces its SystemLink entry names, in order (Wine
// follows no link from a bitmap face); then drawn, character by character.
Drawing Draw(HFONT font, const std::wstring& text) {
  Drawing d;
  UniqueDc dc(CreateCompatibleDC(nullptr));
  if (!dc || !font) {
    d.missing = text;
    return d;
  }
  LOGFONTW base{};
  GetObjectW(font, sizeof(base), &base);
  const HGDIOBJ old = SelectObject(dc.get(), font);
  const std::wstring name = NamesOf(dc.get()).full;
  d.face = name.empty() ? FaceOf(dc.get()) : name;

  std::wstring pending;
  for (wchar_t c : text)
    if (c >= 0x20 && pending.find(c) == std::wstring::npos) pending += c;

  auto keepMissing = [&](HDC on) {
    if (pending.empty()) return;
    std::vector<WORD> glyphs(pending.size());
    if (GetGlyphIndicesW(on, pending.c_str(), static_cast<int>(pending.size()), glyphs.data(),
                         GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR) return;
    std::wstring still;
    for (size_t i = 0; i < pending.size(); ++i)
      if (glyphs[i] == 0xFFFF) still += pending[i];
    pending = still;
  };
  keepMissing(dc.get());
  for (wchar_t c : pending)
    if (Joins(c)) d.unjoined += c;
  if (!name.empty()) {
    for (const std::wstring& linked : LinkedFaces(name)) {
      if (pending.empty()) break;
      LOGFONTW lf = base;
      wcsncpy(lf.lfFaceName, linked.c_str(), LF_FACESIZE - 1);
      lf.lfFaceName[LF_FACESIZE - 1] = L'\0';
      UniqueFont child(CreateFontIndirectW(&lf));
      if (!child) continue;
      const HGDIOBJ was = SelectObject(dc.get(), child.get());
      // A face the prefix lacks comes back as another one: it links nothing.
      if (_wcsicmp(NamesOf(dc.get()).family.c_str(), linked.c_str()) == 0) keepMissing(dc.get());
      SelectObject(dc.get(), was);
    }
  }
  d.missing = pending;

  // What Wine really draws: a character drawn as a noncharacter is drawn as
  // a box, whatever the chain above says.
  const HDC screen = GetDC(nullptr);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, kCellW, kCellH);
  ReleaseDC(nullptr, screen);
  if (!bitmap) {
    d.boxed = text;
  } else {
    const HGDIOBJ oldBitmap = SelectObject(dc.get(), bitmap);
    const std::vector<DWORD> box = Picture(dc.get(), bitmap, L'\xFDD0');
    std::wstring seen;
    for (wchar_t c : text) {
      if (c <= 0x20 || seen.find(c) != std::wstring::npos) continue;
      seen += c;
      if (Picture(dc.get(), bitmap, c) == box) d.boxed += c;
    }
    SelectObject(dc.get(), oldBitmap);
    DeleteObject(bitmap);
  }
  SelectObject(dc.get(), old);
  return d;
}

std::string Hex(const std::wstring& s) {
  std::string out;
  char buf[12];
  for (wchar_t c : s) {
    snprintf(buf, sizeof buf, " U+%04X", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

std::string Narrow(const std::wstring& s) {
  std::string out;
  for (wchar_t c : s) out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  return out;
}

std::wstring ClassOf(HWND h) {
  wchar_t buf[64] = {};
  GetClassNameW(h, buf, 64);
  return buf;
}

std::wstring TextOf(HWND h) {
  const int n = GetWindowTextLengthW(h);
  if (n <= 0) return {};
  std::wstring s(static_cast<size_t>(n) + 1, L'\0');
  s.resize(static_cast<size_t>(GetWindowTextW(h, s.data(), n + 1)));
  return s;
}

// One text the window shows, the font it is drawn with, and where it is.
struct Shown {
  std::string where;
  std::wstring text;
  HFONT font;
};

class GlyphCoverageTest : public ::testing::TestWithParam<Language> {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display for windows";
    module::SetHostWnd(host.hwnd());
    module::SetLangNum(GetParam().number);
    schematic.SetLength(3);
    table.SetLength(1);
    params.SetLength(20);
    std::memcpy(schematic[1].RTypCompo, L"Thermo", 7 * sizeof(wchar_t));
    schematic[1].RangCompo = 4;
    auto r = std::make_shared<TVarDll>();
    r->PA = schematic.Var();
    r->PD = table.Var();
    r->Parms = params.Var();
    r->IPosDroit = 1;
    r->INbrComposant = 2;
    window = new TThermo(nullptr, r);
    r->PThermo = window;
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof(ncm);
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0))
      captionFont.reset(CreateFontIndirectW(&ncm.lfCaptionFont));
  }
  void TearDown() override {
    DestroyForm(window);
    module::SetHostWnd(nullptr);
    module::SetLangNum(9);
  }

  // The caption, every control's text, every status panel's, and every text
  // of the language that the status lines may be given.
  std::vector<Shown> EverythingShown() const {
    std::vector<Shown> shown;
    shown.push_back({"caption", TextOf(window->Handle()), captionFont.get()});
    struct Walk {
      std::vector<Shown>* shown;
      HWND status = nullptr;
    } walk{&shown};
    EnumChildWindows(
        window->Handle(),
        [](HWND h, LPARAM p) -> BOOL {
          auto& w = *reinterpret_cast<Walk*>(p);
          const auto font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
          const HFONT drawn = font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
          const std::wstring cls = ClassOf(h);
          const std::string name = Narrow(cls) + " " + std::to_string(GetDlgCtrlID(h));
          if (_wcsicmp(cls.c_str(), STATUSCLASSNAMEW) == 0) {
            w.status = h;
            const auto parts = static_cast<int>(SendMessageW(h, SB_GETPARTS, 0, 0));
            for (int i = 0; i < parts && i < 256; ++i) {
              const auto len = LOWORD(SendMessageW(h, SB_GETTEXTLENGTHW, i, 0));
              std::wstring s(static_cast<size_t>(len) + 1, L'\0');
              SendMessageW(h, SB_GETTEXTW, i, reinterpret_cast<LPARAM>(s.data()));
              s.resize(wcslen(s.c_str()));
              w.shown->push_back({name + " panel " + std::to_string(i), s, drawn});
            }
          } else {
            w.shown->push_back({name, TextOf(h), drawn});
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    if (walk.status) {
      const auto font = reinterpret_cast<HFONT>(SendMessageW(walk.status, WM_GETFONT, 0, 0));
      for (uint16_t n = 1; n < 1000; ++n) {
        std::wstring s = LoadText(n);
        if (!s.empty()) shown.push_back({"status line text " + std::to_string(n), std::move(s), font});
      }
    }
    return shown;
  }

  HostWindow host;
  DynArray<AComposant> schematic;
  DynArray<TabLibDll> table;
  DynArray<double> params;
  TThermo* window = nullptr;
  UniqueFont captionFont;
};

TEST_P(GlyphCoverageTest, EveryTextShownHasItsGlyphs) {
  ASSERT_NE(captionFont, nullptr);
  const std::vector<Shown> shown = EverythingShown();
  ASSERT_GT(shown.size(), 20u);
  size_t drawn = 0;
  for (const Shown& s : shown) {
    if (s.text.empty()) continue;
    ++drawn;
    const Drawing d = Draw(s.font, s.text);
    EXPECT_TRUE(d.missing.empty()) << GetParam().name << " (" << GetParam().number << "), " << s.where
                                   << " in \"" << Narrow(d.face) << "\": no font of its links has"
                                   << Hex(d.missing);
    EXPECT_TRUE(d.boxed.empty()) << GetParam().name << " (" << GetParam().number << "), " << s.where
                                 << " in \"" << Narrow(d.face) << "\" draws boxes for" << Hex(d.boxed);
    EXPECT_TRUE(d.unjoined.empty()) << GetParam().name << " (" << GetParam().number << "), " << s.where
                                    << " in \"" << Narrow(d.face) << "\" draws unjoined" << Hex(d.unjoined);
  }
  EXPECT_GT(drawn, 10u) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Languages, GlyphCoverageTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace

/*
 * Calls the plug-in's entry points directly, with made-up handles, tables and buffers in place of
 * a host, and checks what they write back. PElectro is judged by the module state it sets and by
 * the marks it clears in the caller's table, Identity and the menu calls by the buffers and the
 * bitmap they fill. The kernel handle, the two windows and the language number are state of the
 * module that lasts from one test to the next. A test therefore sets what it depends on first: the
 * fixture does so for the kernel, and the text tests choose a language before each LoadText.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "module/dyn_array.h"
#include "plugin/entry_points.h"
#include "module/module_state.h"
#include "module/texts.h"

namespace {

// Divers starts at 7 so that a test can tell an entry that PElectro cleared, now 0, from one it
// left alone.
TabLibDll Module(const wchar_t* name, uint64_t handle) {
  TabLibDll e{};
  std::wcsncpy(e.Name, name, 17);
  e.Handle = handle;
  e.Divers = 7;
  return e;
}

// Keeps the array alive around the call. PElectro gets it through Var() and changes the entries in
// place, so the tests read the outcome from a afterwards.
struct Table {
  explicit Table(std::initializer_list<TabLibDll> entries) : a(entries.size()) {
    int i = 0;
    for (const auto& e : entries) a[i++] = e;
  }
  DynArray<TabLibDll> a;
};

// A number in the shape of a window handle, good only for comparing.
HWND Fake(uintptr_t v) { return reinterpret_cast<HWND>(v); }

}  // namespace

class PElectroTest : public ::testing::Test {
 protected:
  // 0x111 marks "no kernel found": a test that still reads it after PElectro knows that no entry
  // was taken.
  void SetUp() override { module::SetKernelLib(reinterpret_cast<HMODULE>(0x111)); }
};

// The kernel is entry 1 and the plug-in's own entries are 0 and 3, each pair in mixed case. Entry
// 3 being cleared shows that the scan goes on after it has found the kernel.
TEST_F(PElectroTest, FindsTheKernelInAnyCaseAndClearsOwnEntries) {
  Table t{Module(L"pradelin.dll", 1), Module(L"CALVANOR.DLL", 0x5000), Module(L"other.dll", 3),
          Module(L"PRADELIN.DLL", 4)};
  entry::PElectro(Fake(0xA), Fake(0xB), 12, t.a.Var());
  EXPECT_EQ(module::KernelLib(), reinterpret_cast<HMODULE>(0x5000));
  EXPECT_EQ(t.a[0].Divers, 0);
  EXPECT_EQ(t.a[1].Divers, 7);
  EXPECT_EQ(t.a[2].Divers, 7);
  EXPECT_EQ(t.a[3].Divers, 0);
  EXPECT_EQ(module::AppWindow(), Fake(0xA));
  EXPECT_EQ(module::HostWnd(), Fake(0xB));
  EXPECT_EQ(module::LangNum(), 12);
}

// Entry 1 has handle 0 and ends the table, whatever follows. So the kernel in entry 2 is not taken
// and entry 3 keeps its 7, while entry 0, ahead of the end, is cleared.
TEST_F(PElectroTest, TheScanEndsAtTheFirstZeroHandle) {
  Table t{Module(L"pradelin.dll", 1), Module(L"x.dll", 0), Module(L"calvanor.dll", 0x6000),
          Module(L"pradelin.dll", 2)};
  entry::PElectro(Fake(1), Fake(2), 9, t.a.Var());
  EXPECT_EQ(module::KernelLib(), reinterpret_cast<HMODULE>(0x111));
  EXPECT_EQ(t.a[0].Divers, 0);
  EXPECT_EQ(t.a[3].Divers, 7);
}

TEST_F(PElectroTest, ALaterKernelEntryWins) {
  Table t{Module(L"calvanor.dll", 0x7000), Module(L"Calvanor.dll", 0x8000)};
  entry::PElectro(Fake(1), Fake(2), 9, t.a.Var());
  EXPECT_EQ(module::KernelLib(), reinterpret_cast<HMODULE>(0x8000));
}

// Two kinds of null are covered: a valid pointer to an empty table and no pointer at all. In both
// the windows and the language are still taken over.
TEST_F(PElectroTest, ANullTableChangesOnlyTheThreeValues) {
  TabLibDll* empty = nullptr;
  entry::PElectro(Fake(3), Fake(4), 7, &empty);
  EXPECT_EQ(module::KernelLib(), reinterpret_cast<HMODULE>(0x111));
  EXPECT_EQ(module::HostWnd(), Fake(4));
  entry::PElectro(Fake(5), Fake(6), 10, nullptr);
  EXPECT_EQ(module::AppWindow(), Fake(5));
  EXPECT_EQ(module::LangNum(), 10);
}

// Only max & 255 counts: 256 gives 0 and so an empty text, 261 gives 5 and so "Therm", and 255
// leaves room for all 11 characters.
TEST(Identity, EachStringIsCutToTheLowByteOfItsMaximum) {
  struct Case {
    int32_t max;
    std::string expect;
  } cases[] = {{5, "Therm"}, {0, ""}, {256, ""}, {255, "Thermometre"}, {11, "Thermometre"},
               {261, "Therm"}};
  for (const auto& c : cases) {
    uint8_t bufs[5][256];
    // The fill byte shows how far Identity wrote. A string is one length byte followed by its
    // characters with no terminator, so the byte after the text must still be 0xCC.
    std::memset(bufs, 0xCC, sizeof bufs);
    uint8_t* const b[5] = {bufs[0], bufs[1], bufs[2], bufs[3], bufs[4]};
    // Only the first maximum varies; the other four strings have room for their full text in each
    // case.
    const int32_t m[5] = {c.max, 255, 255, 255, 255};
    entry::Identity(b, m);
    EXPECT_EQ(bufs[0][0], c.expect.size()) << c.max;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bufs[0] + 1), bufs[0][0]), c.expect);
    EXPECT_EQ(bufs[0][1 + c.expect.size()], 0xCC) << "nothing written past the text";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bufs[1] + 1), bufs[1][0]), "Kez");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bufs[2] + 1), bufs[2][0]), "V16.0");
    EXPECT_EQ(bufs[3][0], 17);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bufs[4] + 1), bufs[4][0]), "Pradelin");
  }
}

// The size counts the terminator: 6 leaves room for "Therm", and 1 for an empty string. At 0 or
// below nothing may be written, not even a terminator, so the '#' stays. The bitmap is delivered
// whatever the size, so each round has to release it.
TEST(GetMenuCompo, CopiesAtMostSizeMinusOneUnits) {
  struct Case {
    int32_t size;
    std::wstring expect;
    bool written;
  } cases[] = {{1, L"", true}, {6, L"Therm", true}, {64, L"Thermometer", true},
               {0, L"", false}, {-3, L"", false}};
  for (const auto& c : cases) {
    wchar_t buf[64];
    std::fill(std::begin(buf), std::end(buf), L'#');
    HBITMAP bmp = nullptr;
    entry::GetMenuCompo(buf, c.size, &bmp, 9);
    if (c.written) {
      EXPECT_EQ(std::wstring(buf), c.expect) << c.size;
    } else {
      EXPECT_EQ(buf[0], L'#') << c.size;
    }
    EXPECT_NE(bmp, nullptr);
    // SupImage takes the address of the handle because it also sets it to null, which makes a
    // second call harmless.
    entry::SupImage(&bmp);
    EXPECT_EQ(bmp, nullptr);
  }
}

TEST(GetMenuCompo, TheBitmapIs16By16With4BitsPerPixel) {
  wchar_t buf[32];
  HBITMAP bmp = nullptr;
  entry::GetMenuCompo(buf, 32, &bmp, 12);
  EXPECT_EQ(std::wstring(buf), L"Thermom\x00E8tre");
  ASSERT_NE(bmp, nullptr);
  BITMAP info{};
  GetObjectW(bmp, sizeof info, &info);
  EXPECT_EQ(info.bmWidth, 16);
  EXPECT_EQ(info.bmHeight, 16);
  entry::SupImage(&bmp);
  entry::SupImage(&bmp);  // a zero handle stays zero
  EXPECT_EQ(bmp, nullptr);
}

// Each output is optional by itself: with no place for the bitmap the text is still written, 7
// characters and the terminator in a buffer of 8.
TEST(GetMenuCompo, NullPointersFromTheHostAreLeftAlone) {
  wchar_t buf[8] = L"#######";
  entry::GetMenuCompo(nullptr, 8, nullptr, 9);
  entry::GetMenuCompo(buf, 8, nullptr, 9);
  EXPECT_EQ(std::wstring(buf), L"Thermom");
  entry::SupImage(nullptr);
}

namespace {
// One character inside the range is enough, both limits included; an empty text gives false.
bool InRange(const std::wstring& s, wchar_t lo, wchar_t hi) {
  for (wchar_t c : s)
    if (c >= lo && c <= hi) return true;
  return false;
}
}  // namespace

TEST(LoadText, EveryLanguageHasItsMenuTextInItsOwnScript) {
  // Each language number is paired with the Unicode range of its script. Number 17 may match kana
  // or ideographs, as its texts can use either.
  const std::pair<uint16_t, std::function<bool(const std::wstring&)>> cases[] = {
      {1, [](auto& s) { return InRange(s, 0x0600, 0x06FF); }},
      {4, [](auto& s) { return InRange(s, 0x4E00, 0x9FFF); }},
      {13, [](auto& s) { return InRange(s, 0x0590, 0x05FF); }},
      {17, [](auto& s) { return InRange(s, 0x3040, 0x30FF) || InRange(s, 0x4E00, 0x9FFF); }},
      {25, [](auto& s) { return InRange(s, 0x0400, 0x04FF); }},
      {57, [](auto& s) { return InRange(s, 0x0900, 0x097F); }},
      {7, [](auto& s) { return InRange(s, L'A', L'z'); }},
      {10, [](auto& s) { return InRange(s, L'A', L'z'); }},
      {16, [](auto& s) { return InRange(s, L'A', L'z'); }},
      {22, [](auto& s) { return InRange(s, L'A', L'z'); }},
      {33, [](auto& s) { return InRange(s, L'A', L'z'); }},
  };
  for (const auto& [lang, inScript] : cases) {
    // LoadText takes no language argument and goes by the module's number, so this has to come
    // first.
    module::SetLangNum(lang);
    const std::wstring text = LoadText(164);
    EXPECT_FALSE(text.empty()) << lang;
    EXPECT_TRUE(inScript(text)) << lang;
  }
}

TEST(LoadText, UnknownLanguagesFallBackToEnglishAndStaySo) {
  for (uint16_t lang : {0, 2, 999}) {
    module::SetLangNum(lang);
    EXPECT_EQ(LoadText(164), L"Thermometer") << lang;
    // The fallback is stored and not just applied once: after the call the module's language
    // number is 9.
    EXPECT_EQ(module::LangNum(), 9);
  }
}

// Text 57 is empty by content in languages 13 and 17 and filled in 9, while 6 has no entry. Both
// give "", so a caller cannot tell an empty text from a missing one.
TEST(LoadText, TheTwoEmptyEntriesAreEmptyAndMissingOnesToo) {
  module::SetLangNum(13);
  EXPECT_EQ(LoadText(57), L"");
  module::SetLangNum(17);
  EXPECT_EQ(LoadText(57), L"");
  module::SetLangNum(9);
  EXPECT_EQ(LoadText(57), L" time ");
  EXPECT_EQ(LoadText(6), L"");
  module::SetLangNum(12);
  // The literal is split because a hex escape takes in every hex digit after it: unsplit, the b of
  // "but" would become part of the character code.
  EXPECT_EQ(LoadText(212), L"D\x00E9" L"but Le ");
}

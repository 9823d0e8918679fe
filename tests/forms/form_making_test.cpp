// How a form is made: each window once, at its place, with its final text
// and size; icons once per process; a time field's font fitted once.
#include <windows.h>

#include <string>

#include "forms/form_icons.h"
#include "forms_fixture.h"
#include "message_census.h"

namespace {

class FormMakingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display for windows";
  }
  void TearDown() override {
    for (TestForm* f : forms) DestroyForm(f);
  }
  TestForm* Make(std::function<void(TestForm&)> before = {}, const wchar_t* layout = L"FORMSTEST",
                 const wchar_t* className = L"PradelinFormsTest") {
    forms.push_back(new TestForm(std::move(before), layout, className));
    return forms.back();
  }
  std::vector<TestForm*> forms;
};

std::wstring TextOfWindow(HWND h) {
  wchar_t buf[256] = {};
  GetWindowTextW(h, buf, 256);
  return buf;
}

SIZE ClientSize(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return SIZE{r.right, r.bottom};
}

// What a label needs to show `text` on one line in its own font.
SIZE DrawnSize(HWND label, const std::wstring& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
  RECT r{};
  DrawTextW(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return SIZE{r.right, r.bottom};
}

TEST_F(FormMakingTest, EachWindowIsMadeOnceWithWhatOnPrepareGave) {
  MessageCensus census;
  ASSERT_TRUE(census.Listening());
  TestForm* f = Make([](TestForm& t) {
    t.OnPrepare = [&t](forms::Form::Design& design) {
      design.Window().caption = L"Prepared";
      design[t.Name].caption = L"A longer name";
      design[t.Box].caption = L"Other box";
      design[t.Mask].caption = L"12:34";
      design[t.Latch].enabled = false;
    };
  });
  EXPECT_EQ(census.MadeIn(f->Handle()), 7);  // the form and its six controls
  EXPECT_EQ(census.retexts, std::vector<std::wstring>{});
  EXPECT_EQ(census.moves, std::vector<std::wstring>{});
  EXPECT_EQ(census.icons, 0);

  EXPECT_EQ(f->Caption(), L"Prepared");
  EXPECT_EQ(f->Name.Caption(), L"A longer name");
  EXPECT_EQ(f->Box.Caption(), L"Other box");
  EXPECT_EQ(TextOfWindow(f->Mask.Handle()), L"12:34:00:000000");  // made through the mask
  EXPECT_FALSE(f->Latch.Enabled());
  const SIZE label = ClientSize(f->Name.Handle());
  const SIZE drawn = DrawnSize(f->Name.Handle(), L"A longer name");
  EXPECT_EQ(label.cx, drawn.cx);
  EXPECT_EQ(label.cy, drawn.cy);
}

TEST_F(FormMakingTest, OnPrepareOnlyNamesBoundControls) {
  forms::Label stranger;
  EXPECT_THROW(Make([&](TestForm& t) { t.OnPrepare = [&](forms::Form::Design& d) { d[stranger].caption = L"x"; }; }),
               forms::LayoutError);
  forms.clear();
}

TEST_F(FormMakingTest, IconsAreLoadedOncePerProcessAndShownByTheClass) {
  const forms::FormIcons first = forms::LayoutIcons(forms::Instance(), L"THERMO_ICON");
  const forms::FormIcons again = forms::LayoutIcons(forms::Instance(), L"THERMO_ICON");
  ASSERT_NE(first.big, nullptr);
  ASSERT_NE(first.small, nullptr);
  EXPECT_EQ(again.big, first.big);
  EXPECT_EQ(again.small, first.small);
  EXPECT_EQ(forms::LayoutIcons(forms::Instance(), L"").big, nullptr);

  MessageCensus census;
  TestForm* a = Make({}, L"FORMSICON", L"PradelinFormsIconClass");
  TestForm* b = Make({}, L"FORMSICON", L"PradelinFormsIconClass");
  EXPECT_EQ(census.icons, 0);
  for (TestForm* f : {a, b}) {
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(f->Handle(), GCLP_HICON)), first.big);
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(f->Handle(), GCLP_HICONSM)), first.small);
  }
}

TEST_F(FormMakingTest, AFormWhoseClassShowsOtherIconsIsSentItsOwn) {
  // The class is registered by a form of a layout without icon.
  Make({}, L"FORMSTEST", L"PradelinFormsLateIcon");
  MessageCensus census;
  TestForm* f = Make({}, L"FORMSICON", L"PradelinFormsLateIcon");
  const forms::FormIcons icons = forms::LayoutIcons(forms::Instance(), L"THERMO_ICON");
  EXPECT_EQ(census.icons, 2);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(f->Handle(), WM_GETICON, ICON_BIG, 0)), icons.big);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(f->Handle(), WM_GETICON, ICON_SMALL, 0)), icons.small);
}

// Width of the field's whole value in `font`, against the room it has.
int ValueWidth(HFONT font) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, L"00:00:00:000000", 15, &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

TEST_F(FormMakingTest, ATimeFieldTooNarrowTakesTheLargestFontThatFits) {
  TestForm* f = Make({}, L"FORMSNARROW");
  const HWND edit = f->Mask.Handle();
  const auto font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  ASSERT_NE(GetObjectW(font, sizeof(lf), &lf), 0);
  EXPECT_GT(lf.lfHeight, f->Scale(-13));  // smaller than designed
  RECT room{};
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&room));
  const int width = room.right - room.left - 1;
  EXPECT_LE(ValueWidth(font), width);
  // One size up no longer fits.
  forms::UniqueFont larger = f->MakeFont(lf.lfHeight - 1);
  EXPECT_GT(ValueWidth(larger.get()), width);
}

TEST_F(FormMakingTest, ATimeFieldThatFitsKeepsItsDesignedFont) {
  TestForm* f = Make();
  LOGFONTW lf{};
  ASSERT_NE(GetObjectW(reinterpret_cast<HFONT>(SendMessageW(f->Mask.Handle(), WM_GETFONT, 0, 0)), sizeof(lf), &lf),
            0);
  EXPECT_EQ(lf.lfHeight, f->Scale(-13));
}

}  // namespace

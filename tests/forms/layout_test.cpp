/*
 * Checks the layout reader in two ways: against the real TTHERMO resource of the module, and
 * against short layout texts written in the tests. The resource tests load it with LoadLayout,
 * then look up controls by name with Find and compare them with a table of expected places and
 * with single settings. The parser tests hand text straight to ParseLayout, so they need no
 * resource. Input that cannot be used has to surface as a LayoutError, whether the resource is
 * missing or the text is malformed.
 */
#include <gtest/gtest.h>

#include "forms/layout.h"
#include "module/module_state.h"

namespace {

using forms::ControlKind;

// One row of the designed window, matched to a control by name, so the order of rows does not
// matter. Left and top are compared in every row; a negative width switches the size check to
// expecting that the layout gives no width.
struct Expected {
  const wchar_t* name;
  ControlKind kind;
  const wchar_t* parent;
  int left, top, width, height;  // -1: sized by its text
};

// The thermometer window as designed.
const Expected kThermo[] = {
    {L"Erreur", ControlKind::StatusBar, L"", 0, 333, 168, 19},
    {L"Panel3", ControlKind::Panel, L"", 27, 0, 204, 329},
    {L"BarTher", ControlKind::ProgressBar, L"", 4, 2, 17, 325},
    {L"GroupBox3", ControlKind::GroupBox, L"Panel3", 6, 0, 133, 106},
    {L"Pow1", ControlKind::Label, L"GroupBox3", 8, 31, -1, -1},
    {L"AM", ControlKind::LatchButton, L"GroupBox3", 61, 24, 35, 25},
    {L"Paus2", ControlKind::Label, L"GroupBox3", 8, 64, -1, -1},
    {L"Pause", ControlKind::LatchButton, L"GroupBox3", 60, 59, 35, 25},
    {L"GroupBox8", ControlKind::GroupBox, L"Panel3", 5, 106, 134, 145},
    {L"LabT", ControlKind::Label, L"GroupBox8", 4, 78, -1, -1},
    {L"Tps", ControlKind::MaskEdit, L"GroupBox8", 28, 72, 100, 24},
    {L"LabFin", ControlKind::Label, L"GroupBox8", 5, 111, -1, -1},
    {L"T2", ControlKind::MaskEdit, L"GroupBox8", 28, 106, 99, 24},
    {L"Val1", ControlKind::GroupBox, L"Panel3", 5, 252, 134, 71},
    {L"Edit2", ControlKind::Edit, L"Val1", 8, 16, 65, 21},
    {L"Label1", ControlKind::Label, L"Val1", 84, 24, -1, -1},
    {L"Edit1", ControlKind::Edit, L"Val1", 8, 41, 65, 21},
    {L"VaV1", ControlKind::Label, L"Val1", 83, 49, -1, -1},
};

TEST(ThermoLayout, ResourceGivesTheDesignedWindow) {
  const forms::FormLayout layout = forms::LoadLayout(module::Instance(), L"TTHERMO");
  EXPECT_EQ(layout.form.clientWidth, 168);
  EXPECT_EQ(layout.form.clientHeight, 352);
  EXPECT_EQ(layout.form.color, RGB(128, 128, 128));
  EXPECT_EQ(layout.form.fontFace, L"MS Sans Serif");
  EXPECT_EQ(layout.form.fontHeight, -11);
  EXPECT_EQ(layout.form.caption, L"Mesure du circuit");
  EXPECT_EQ(layout.form.helpContext, 15);
  EXPECT_EQ(layout.form.icon, L"THERMO_ICON");
  EXPECT_TRUE(layout.form.stayOnTop);
  EXPECT_TRUE(layout.form.dialogBorder);
  EXPECT_TRUE(layout.form.centered);
  // The loop below only looks for the controls it knows. Since the names in the table are
  // distinct, the equal count is what shows that the layout holds no further control.
  ASSERT_EQ(layout.controls.size(), std::size(kThermo));
  for (const Expected& e : kThermo) {
    // Narrows the name one character at a time, which works because the names are plain ASCII.
    SCOPED_TRACE(testing::Message() << "control " << std::string(e.name, e.name + wcslen(e.name)));
    const forms::ControlEntry* c = layout.Find(e.name);
    // An assertion that stops the test, because the lines below read through this pointer.
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->kind, e.kind);
    EXPECT_EQ(c->parent, e.parent);
    EXPECT_EQ(c->left, e.left);
    EXPECT_EQ(c->top, e.top);
    if (e.width >= 0) {
      // An absent size becomes -1 here, which can't equal the expected value in this branch, so it
      // shows up as an ordinary mismatch.
      EXPECT_EQ(c->width.value_or(-1), e.width);
      EXPECT_EQ(c->height.value_or(-1), e.height);
    } else {
      EXPECT_FALSE(c->width.has_value());
    }
  }
}

// The references point into the layout, so it has to stay alive through the test. Find's result is
// used at once, so every name looked up here must exist in the resource.
TEST(ThermoLayout, SettingsThatMatter) {
  const forms::FormLayout layout = forms::LoadLayout(module::Instance(), L"TTHERMO");
  const auto& erreur = *layout.Find(L"Erreur");
  EXPECT_EQ(erreur.panels, (std::vector<int>{400, 400}));
  EXPECT_FALSE(erreur.sizeGrip);
  const auto& bar = *layout.Find(L"BarTher");
  EXPECT_TRUE(bar.vertical);
  EXPECT_EQ(bar.rangeMin, 0);
  EXPECT_EQ(bar.rangeMax, 400);
  EXPECT_EQ(bar.position, 125);
  const auto& tps = *layout.Find(L"Tps");
  EXPECT_EQ(tps.mask, L"00:00:00:000000;1;0");
  EXPECT_FALSE(tps.enabled);
  // The same length as the first part of the mask: 00:00:00:000000 has three pairs, three colons
  // and six digits, 6 + 3 + 6 = 15.
  EXPECT_EQ(tps.maxLength, 15);
  // The fallback 0 differs from the expected height, so a control without its own font height
  // fails here. The colour checks use 0 in the same way, as it would be black.
  EXPECT_EQ(tps.fontHeight.value_or(0), -13);
  EXPECT_EQ(tps.color.value_or(0), RGB(0, 255, 0));
  const auto& t2 = *layout.Find(L"T2");
  EXPECT_EQ(t2.mask, L"99:99:99:999999;1;0");
  EXPECT_TRUE(t2.enabled);
  // Blanks and colons also make 15 characters, and the blanks at both ends have to survive the
  // reading.
  EXPECT_EQ(t2.caption, L"  :  :  :      ");
  EXPECT_EQ(layout.Find(L"AM")->caption, L"Off");
  EXPECT_EQ(layout.Find(L"AM")->borderWidth, 2);
  EXPECT_EQ(layout.Find(L"Pause")->caption, L"||");
  EXPECT_EQ(layout.Find(L"Val1")->caption, L" Valeurs ");
  EXPECT_EQ(layout.Find(L"Label1")->caption, L"\u00b0k");
  EXPECT_EQ(layout.Find(L"VaV1")->color.value_or(0), RGB(192, 192, 192));
  EXPECT_EQ(layout.Find(L"GroupBox3")->color.value_or(0), RGB(192, 192, 192));
}

TEST(LayoutParser, MissingResourceIsAClearError) {
  EXPECT_THROW(forms::LoadLayout(module::Instance(), L"NO_SUCH_LAYOUT"), forms::LayoutError);
}

// Each text breaks one rule, and a different exception type would fail as well. The two last
// entries repeat the name A, and give B a parent that exists but is a label.
TEST(LayoutParser, MalformedTextIsRefused) {
  const wchar_t* const bad[] = {
      L"",                                                               // no form line
      L"control A kind=label parent=form pos=1,2",                       // control first
      L"form client=10",                                                 // one number
      L"form client=10,10\ncontrol A kind=thing parent=form pos=1,2",    // unknown kind
      L"form client=10,10\ncontrol A kind=label parent=B pos=1,2",       // parent later
      L"form client=10,10\ncontrol A kind=label parent=form",            // no place
      L"form client=10,10\ncontrol A kind=edit parent=form pos=1,2",     // edit needs a size
      L"form client=10,10 color=clPink",                                 // unknown colour
      L"form client=10,10 caption=\"open",                               // unterminated
      L"form client=10,10\ncontrol A kind=label parent=form pos=1,2\ncontrol A kind=label parent=form pos=1,2",
      L"form client=10,10\ncontrol A kind=label parent=form pos=1,2\ncontrol B kind=label parent=A pos=1,2",
  };
  for (const wchar_t* text : bad) {
    SCOPED_TRACE(testing::Message() << "case " << (&text - bad));
    EXPECT_THROW(forms::ParseLayout(text), forms::LayoutError);
  }
}

// After the C++ escapes the parser sees caption="a \"b\" c", so the backslashes must go and the
// inner quotes stay. The text also starts with a comment line and ends its lines with CR LF,
// neither of which may leak into the values.
TEST(LayoutParser, QuotedTextsKeepBlanksAndEscapes) {
  const auto layout = forms::ParseLayout(
      L"# comment\r\nform client=5,6 caption=\"a \\\"b\\\" c\"\r\n"
      L"control L kind=label parent=form pos=1,2 caption=\"  x  \"\r\n");
  EXPECT_EQ(layout.form.caption, L"a \"b\" c");
  EXPECT_EQ(layout.Find(L"L")->caption, L"  x  ");
}

}  // namespace

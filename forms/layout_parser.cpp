/*
 * Turns layout text into a FormLayout line by line and stops at the first fault with a
 * LayoutError. ParseLayout skips blank lines and lines that start with #, and gives each other
 * line to a LineParser, whose Split yields a head word, a name and key=value pairs. ApplyForm or
 * ApplyControl then converts and checks the pairs, using the parser's own converters so that
 * errors carry the line number. The form line must come before the controls, and a parent before
 * its children.
 */
#include <cwctype>
#include <map>

#include "forms/layout.h"

namespace forms {
namespace {

// Names are matched exactly, case included. The values are fixed, so clWindow stays white even
// when the user's system colours differ.
struct NamedColor {
  const wchar_t* name;
  COLORREF value;
};

// The platform's named colours that layouts use.
constexpr NamedColor kColors[] = {
    {L"clBlack", RGB(0, 0, 0)},         {L"clWhite", RGB(255, 255, 255)},
    {L"clGray", RGB(128, 128, 128)},    {L"clSilver", RGB(192, 192, 192)},
    {L"clLime", RGB(0, 255, 0)},        {L"clRed", RGB(255, 0, 0)},
    {L"clWindow", RGB(255, 255, 255)},  {L"clWindowText", RGB(0, 0, 0)},
    {L"clBtnFace", RGB(192, 192, 192)},
};

std::string Narrow(std::wstring_view w) {
  std::string s;
  for (wchar_t c : w) s += (c < 128) ? static_cast<char>(c) : '?';
  return s;
}

// Holds a view of one line, not a copy, so the text given to ParseLayout must outlive it. The
// converters never return a fallback value: bad input ends in Fail, which always throws.
class LineParser {
 public:
  LineParser(std::wstring_view line, int number) : line_(line), number_(number) {}

  [[noreturn]] void Fail(const std::string& why) const {
    throw LayoutError("layout line " + std::to_string(number_) + ": " + why);
  }

  // Splits the line into a head word, an optional name and key=value pairs.
  void Split(std::wstring& head, std::wstring& name, std::map<std::wstring, std::wstring>& pairs) {
    size_t i = 0;
    auto skipBlanks = [&] {
      while (i < line_.size() && iswspace(line_[i])) ++i;
    };
    auto word = [&] {
      size_t start = i;
      while (i < line_.size() && !iswspace(line_[i]) && line_[i] != L'=') ++i;
      return std::wstring(line_.substr(start, i - start));
    };
    skipBlanks();
    head = word();
    skipBlanks();
    while (i < line_.size()) {
      // In `control total kind=label`, "total" is not followed by an equals sign and becomes the
      // name, then "kind" is read as a key. The equals sign must touch the key: in `kind = label`
      // the word "kind" would be taken for a name, or refused if a name or pair came before it.
      std::wstring key = word();
      if (i >= line_.size() || line_[i] != L'=') {
        // One bare word is allowed, and only ahead of the first pair.
        if (!name.empty() || !pairs.empty() || key.empty()) Fail("expected key=value");
        name = key;
        skipBlanks();
        continue;
      }
      ++i;
      std::wstring value;
      if (i < line_.size() && line_[i] == L'"') {
        ++i;
        bool closed = false;
        while (i < line_.size()) {
          wchar_t c = line_[i++];
          if (c == L'"') {
            closed = true;
            break;
          }
          // A backslash takes the next character literally, which is how a quote or a backslash
          // gets into a text. There are no other escapes: \n gives the letter n.
          if (c == L'\\' && i < line_.size()) c = line_[i++];
          value += c;
        }
        if (!closed) Fail("unterminated text");
      } else {
        size_t start = i;
        while (i < line_.size() && !iswspace(line_[i])) ++i;
        // An unquoted value ends at the first blank and may be empty; quotes and backslashes
        // inside it are ordinary characters.
        value = std::wstring(line_.substr(start, i - start));
      }
      if (key.empty()) Fail("empty key");
      if (!pairs.emplace(key, value).second) Fail("key given twice: " + Narrow(key));
      skipBlanks();
    }
  }

  // Accepts a decimal number from -100000 to 100000 that fills the whole value. The bounds leave
  // later sums and scaling plenty of room within an int.
  int Int(const std::wstring& v) const {
    if (v.empty()) Fail("empty number");
    size_t used = 0;
    long r = 0;
    try {
      // stol throws when there are no digits or the number does not fit a long; both end as a
      // LayoutError with the line number.
      r = std::stol(v, &used, 10);
    } catch (...) {
      Fail("bad number " + Narrow(v));
    }
    // stol stops quietly at the first character it cannot use, so "12px" gives 12 with used at 2
    // of 4 characters and is refused here.
    if (used != v.size() || r < -100000 || r > 100000) Fail("bad number " + Narrow(v));
    return static_cast<int>(r);
  }

  // Reads comma-separated numbers; a count of 0 accepts any quantity. "4,8" gives 4 and 8, while
  // "4," fails because the empty piece after the comma goes to Int.
  std::vector<int> Ints(const std::wstring& v, size_t count) const {
    std::vector<int> r;
    size_t start = 0;
    while (true) {
      size_t comma = v.find(L',', start);
      r.push_back(Int(v.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start)));
      if (comma == std::wstring::npos) break;
      start = comma + 1;
    }
    if (count && r.size() != count) Fail("expected " + std::to_string(count) + " numbers");
    return r;
  }

  COLORREF Color(const std::wstring& v) const {
    for (const auto& c : kColors)
      if (v == c.name) return c.value;
    Fail("unknown colour " + Narrow(v));
  }

  bool Bool(const std::wstring& v) const {
    if (v == L"yes") return true;
    if (v == L"no") return false;
    Fail("expected yes or no");
  }

 private:
  std::wstring_view line_;
  int number_;
};

// Compares with the words from KindName, so both directions share one spelling. A new kind needs
// an entry in this list as well as in KindName, or layouts cannot name it.
ControlKind ParseKind(const LineParser& p, const std::wstring& v) {
  for (ControlKind k : {ControlKind::StatusBar, ControlKind::Panel, ControlKind::ProgressBar,
                        ControlKind::GroupBox, ControlKind::Label, ControlKind::LatchButton,
                        ControlKind::MaskEdit, ControlKind::Edit})
    if (v == KindName(k)) return k;
  p.Fail("unknown kind " + Narrow(v));
}

// The map yields keys in alphabetical order, not in the order of the line, so no branch may rely
// on another key having been handled. Keys that are absent leave the defaults of FormSettings in
// place; only the client size is required.
void ApplyForm(const LineParser& p, const std::map<std::wstring, std::wstring>& pairs, FormSettings& f) {
  bool haveClient = false;
  for (const auto& [key, v] : pairs) {
    if (key == L"client") {
      auto wh = p.Ints(v, 2);
      if (wh[0] <= 0 || wh[1] <= 0) p.Fail("client size must be positive");
      f.clientWidth = wh[0];
      f.clientHeight = wh[1];
      haveClient = true;
    } else if (key == L"color") {
      f.color = p.Color(v);
    } else if (key == L"font") {
      f.fontFace = v;
    } else if (key == L"fontheight") {
      f.fontHeight = p.Int(v);
    } else if (key == L"fontcolor") {
      f.fontColor = p.Color(v);
    } else if (key == L"caption") {
      f.caption = v;
    } else if (key == L"helpcontext") {
      f.helpContext = p.Int(v);
    } else if (key == L"icon") {
      f.icon = v;
    } else if (key == L"style") {
      if (v != L"stayontop" && v != L"normal") p.Fail("unknown style");
      f.stayOnTop = v == L"stayontop";
    } else if (key == L"border") {
      if (v != L"dialog" && v != L"sizeable") p.Fail("unknown border");
      f.dialogBorder = v == L"dialog";
    } else if (key == L"position") {
      if (v != L"screencenter" && v != L"designed") p.Fail("unknown position");
      f.centered = v == L"screencenter";
    } else if (key == L"icons") {
      // The value is checked but not stored, as there is nothing to choose.
      if (v != L"sysmenu") p.Fail("only the system menu is supported");
    } else {
      p.Fail("unknown form key " + Narrow(key));
    }
  }
  if (!haveClient) p.Fail("form without client size");
}

// Any control key is accepted for any kind, and a key that does not apply is simply stored.
// Alphabetical order settles overlaps: with both bounds and pos, pos replaces left and top while
// the size from bounds remains; with both caption and text, text wins.
void ApplyControl(const LineParser& p, const std::map<std::wstring, std::wstring>& pairs, ControlEntry& c) {
  bool havePlace = false;
  for (const auto& [key, v] : pairs) {
    if (key == L"kind") {
      c.kind = ParseKind(p, v);
    } else if (key == L"parent") {
      // An empty parent stands for the form itself, which is why ParseLayout refuses a control
      // named "form".
      c.parent = v == L"form" ? std::wstring() : v;
    } else if (key == L"bounds") {
      auto b = p.Ints(v, 4);
      if (b[2] < 0 || b[3] < 0) p.Fail("negative size");
      c.left = b[0], c.top = b[1], c.width = b[2], c.height = b[3];
      havePlace = true;
    } else if (key == L"pos") {
      auto b = p.Ints(v, 2);
      c.left = b[0], c.top = b[1];
      havePlace = true;
    } else if (key == L"color") {
      c.color = p.Color(v);
    } else if (key == L"fontcolor") {
      c.fontColor = p.Color(v);
    } else if (key == L"fontheight") {
      c.fontHeight = p.Int(v);
    } else if (key == L"caption" || key == L"text") {
      c.caption = v;
    } else if (key == L"mask") {
      c.mask = v;
    } else if (key == L"maxlength") {
      c.maxLength = p.Int(v);
      if (c.maxLength < 0) p.Fail("negative max length");
    } else if (key == L"enabled") {
      c.enabled = p.Bool(v);
    } else if (key == L"orientation") {
      if (v != L"vertical" && v != L"horizontal") p.Fail("unknown orientation");
      c.vertical = v == L"vertical";
    } else if (key == L"range") {
      auto r = p.Ints(v, 2);
      if (r[0] > r[1]) p.Fail("empty range");
      c.rangeMin = r[0], c.rangeMax = r[1];
    } else if (key == L"step") {
      c.step = p.Int(v);
    } else if (key == L"position") {
      c.position = p.Int(v);
    } else if (key == L"panels") {
      c.panels = p.Ints(v, 0);
      for (int w : c.panels)
        if (w < 0) p.Fail("negative panel width");
    } else if (key == L"sizegrip") {
      c.sizeGrip = p.Bool(v);
    } else if (key == L"borderwidth") {
      c.borderWidth = p.Int(v);
      if (c.borderWidth < 0 || c.borderWidth > 8) p.Fail("bad border width");
    } else {
      p.Fail("unknown control key " + Narrow(key));
    }
  }
  if (pairs.find(L"kind") == pairs.end()) p.Fail("control without kind");
  if (pairs.find(L"parent") == pairs.end()) p.Fail("control without parent");
  if (!havePlace) p.Fail("control without position");
  // Only bounds sets a size, so a control placed with pos has none. A label can measure its own
  // text; the other kinds cannot.
  if (!c.width && c.kind != ControlKind::Label) p.Fail("only labels may omit their size");
}

}  // namespace

// These words are part of the layout format, since ParseKind matches against them. Changing one
// makes existing layouts that use it fail.
const wchar_t* KindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::StatusBar: return L"statusbar";
    case ControlKind::Panel: return L"panel";
    case ControlKind::ProgressBar: return L"progressbar";
    case ControlKind::GroupBox: return L"groupbox";
    case ControlKind::Label: return L"label";
    case ControlKind::LatchButton: return L"latchbutton";
    case ControlKind::MaskEdit: return L"maskedit";
    case ControlKind::Edit: return L"edit";
  }
  return L"?";
}

const ControlEntry* FormLayout::Find(std::wstring_view name) const {
  for (const auto& c : controls)
    if (c.name == name) return &c;
  return nullptr;
}

FormLayout ParseLayout(std::wstring_view text) {
  FormLayout layout;
  bool haveForm = false;
  int number = 0;
  size_t pos = 0;
  // The end of the text closes the last line: end becomes text.size() and pos moves one past it,
  // which stops the loop. Text that ends in a newline yields one more empty line, which is
  // skipped.
  while (pos <= text.size()) {
    size_t end = text.find(L'\n', pos);
    if (end == std::wstring_view::npos) end = text.size();
    std::wstring_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // line in a text editor.
    ++number;
    if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
    size_t first = 0;
    while (first < line.size() && iswspace(line[first])) ++first;
    if (first == line.size() || line[first] == L'#') continue;

    LineParser p(line, number);
    std::wstring head, name;
    std::map<std::wstring, std::wstring> pairs;
    p.Split(head, name, pairs);
    if (head == L"form") {
      if (haveForm) p.Fail("second form line");
      if (!name.empty()) p.Fail("form line takes no name");
      ApplyForm(p, pairs, layout.form);
      haveForm = true;
    } else if (head == L"control") {
      if (!haveForm) p.Fail("control before the form line");
      if (name.empty() || name == L"form") p.Fail("control without a usable name");
      if (layout.Find(name)) p.Fail("control named twice: " + Narrow(name));
      ControlEntry c;
      c.name = name;
      ApplyControl(p, pairs, c);
      if (!c.parent.empty()) {
        // The new control is not in the list yet, so it cannot be its own parent and no cycle can
        // form. The pointer leads into the vector and must not be used after the push_back below.
        const ControlEntry* parent = layout.Find(c.parent);
        if (!parent) p.Fail("parent not defined before: " + Narrow(c.parent));
        if (parent->kind != ControlKind::Panel && parent->kind != ControlKind::GroupBox)
          p.Fail("parent is not a container: " + Narrow(c.parent));
      }
      layout.controls.push_back(std::move(c));
    } else {
      p.Fail("unknown line " + Narrow(head));
    }
  }
  // Empty text, or text with nothing but comments, ends here.
  if (!haveForm) throw LayoutError("layout without a form line");
  return layout;
}

}  // namespace forms

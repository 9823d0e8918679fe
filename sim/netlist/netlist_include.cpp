/*
 * Replaces each .include card with the cards of the file it names, at the same place in the list.
 * ExpandIncludes and IncludedCards call each other for files inside files, sharing `reading`, the
 * keys of the files now open from the outermost inwards. The caller must put the top file's key
 * there first if a loop back to that file is to be caught at once. The first error ends the work
 * and travels up through `lines.error`.
 */
#include "sim/netlist/netlist_include.h"

#include <windows.h>

#include <cwctype>
#include <fstream>
#include <sstream>
#include <utility>

#include "host/text.h"

namespace {

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsInclude(const NetCard& c) {
  const std::string verb = Lower(c.words[0]);
  return verb == ".include" || verb == ".inc";
}

// What follows the card's name, its quotes taken off.
std::string IncludedName(const NetCard& c) {
  // Cut from the card's text and not from its words, so that a file name with blanks stays whole.
  std::string s = c.text.substr(c.words[0].size());
  const size_t a = s.find_first_not_of(" \t");
  s = a == std::string::npos ? "" : s.substr(a);
  // Only a matching pair is taken off; the size test keeps a lone quote from counting as both
  // ends.
  if (s.size() >= 2 && (s[0] == '"' || s[0] == '\'') && s.back() == s[0]) s = s.substr(1, s.size() - 2);
  return s;
}

bool IsAbsolute(const std::wstring& p) {
  // Any path with a colon in second place counts, so "c:x.cir" is also used without the folder in
  // front.
  return (!p.empty() && (p[0] == L'\\' || p[0] == L'/')) || (p.size() > 1 && p[1] == L':');
}

// The cards of one .include card; false with `lines.error` set.
bool IncludedCards(NetLines& lines, const NetCard& c, const std::wstring& folder,
                   std::vector<std::wstring>& reading, std::vector<NetCard>* out) {
  const std::string name = IncludedName(c);
  if (name.empty()) {
    lines.error = c.At() + ": expected: .include <file>";
    return false;
  }
  const std::wstring wide = Widen(name);
  const std::wstring path = IsAbsolute(wide) ? wide : folder + wide;
  const std::wstring key = FileKey(path);
  for (const std::wstring& open : reading)
    if (open == key) {
      lines.error = c.At() + ": .include " + name + " makes a loop: that file is already being read";
      return false;
    }
  // Tested after the loop, so that a file including itself gets the loop message and not the depth
  // one.
  if (reading.size() >= kIncludeDepth) {
    lines.error = c.At() + ": .include " + name + " goes deeper than " + std::to_string(kIncludeDepth) +
                  " files, one inside the other";
    return false;
  }
  std::string text;
  if (!ReadWholeText(path, &text)) {
    lines.error = c.At() + ": cannot open " + name + " (.include looks in the folder of the file that names it)";
    return false;
  }
  NetLines inner = SplitCards(text, name);
  // The key is listed only while the file is being expanded, so including one file twice in a row
  // is allowed and only nesting it in itself is a loop.
  reading.push_back(key);
  if (inner.error.empty()) ExpandIncludes(inner, FolderOf(path), reading);
  reading.pop_back();
  // Warnings are passed up before the error test, so they survive a failure.
  for (std::string& w : inner.warnings) lines.warnings.push_back(std::move(w));
  if (!inner.error.empty()) {
    lines.error = inner.error;
    return false;
  }
  for (NetCard& ic : inner.cards) out->push_back(std::move(ic));
  return true;
}

}  // namespace

std::wstring FileKey(const std::wstring& path) {
  wchar_t full[MAX_PATH * 4];
  const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
  // If the call fails or the buffer is too short, the path as given serves as the key.
  std::wstring key = n > 0 && n < MAX_PATH * 4 ? std::wstring(full, n) : path;
  // Folding case and slashes makes "A/b.cir" and "a\B.cir" the same file.
  for (wchar_t& ch : key) ch = ch == L'/' ? L'\\' : static_cast<wchar_t>(towlower(ch));
  return key;
}

// Keeps the trailing separator so that a name can be appended directly; a bare file name gives an
// empty folder.
std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
}

bool ReadWholeText(const std::wstring& path, std::string* text) {
  std::ifstream in(path.c_str(), std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  // An empty file adds nothing here and still counts as read, with an empty text.
  all << in.rdbuf();
  *text = all.str();
  return true;
}

void ExpandIncludes(NetLines& lines, const std::wstring& folder, std::vector<std::wstring>& reading) {
  std::vector<NetCard> cards;
  for (NetCard& c : lines.cards) {
    if (!IsInclude(c)) {
      cards.push_back(std::move(c));
      continue;
    }
    // On failure some of lines.cards have already been moved from, so the caller must test
    // lines.error before using them.
    if (!IncludedCards(lines, c, folder, reading, &cards)) return;
  }
  lines.cards = std::move(cards);
}

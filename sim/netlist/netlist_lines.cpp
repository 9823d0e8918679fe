/*
 * Turns netlist text into cards for the code that reads them. SplitCards cuts the text into
 * physical lines, strips comments, and sorts each line left into title, .control block,
 * continuation or new card. Words splits a card and joins its key=value pairs. Two states carry
 * over from line to line: the open .control, and whether a + line has a card to join. The first
 * error ends the split, and the cards gathered before it stay in the result.
 */
#include "sim/netlist/netlist_lines.h"

#include <cctype>
#include <string_view>

#include "sim/netlist/netlist.h"

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\f' || c == '\v'; }

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trimmed(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && Blank(s[a])) ++a;
  while (b > a && Blank(s[b - 1])) --b;
  return std::string(s.substr(a, b - a));
}

// CR-LF, LF and a lone CR each end a line; a last line may have no end.
std::vector<std::string_view> PhysicalLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] != '\r' && text[k] != '\n') continue;
    lines.push_back(text.substr(start, k - start));
    // The LF of a CR-LF pair is skipped here, or it would count as an empty line and shift every
    // later line number.
    if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n') ++k;
    start = k + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// As ngspice: "*" first on a line makes it a comment, ";" anywhere ends the
// card, and so does "$" at its start or after a blank.
std::string WithoutComments(std::string_view line) {
  std::string s = Trimmed(line);
  if (!s.empty() && s[0] == '*') return "";
  // A $ inside a word stays: "R1 a$b 0 5" is kept whole, while "R1 1 0 5 $ load" becomes "R1 1 0
  // 5".
  for (size_t k = 0; k < s.size(); ++k)
    if (s[k] == ';' || (s[k] == '$' && (k == 0 || Blank(s[k - 1])))) {
      s.resize(k);
      break;
    }
  return Trimmed(s);
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> w;
  std::string word;
  // The added blank ends the last word, which would otherwise be left behind in `word`.
  for (char c : text + ' ') {
    if (!Blank(c)) {
      word += c;
      continue;
    }
    if (word.empty()) continue;
    // "rth = 40", "rth= 40" and "rth =40" are "rth=40".
    const bool joins = !w.empty() && (word[0] == '=' || w.back().back() == '=');
    if (joins) w.back() += word;
    else w.push_back(word);
    word.clear();
  }
  return w;
}

// Asked only of the netlist's first line. Blank, comment, dot and + lines answer true so that the
// main loop handles them and none is taken as the title.
bool ReadsAsCard(const std::string& line) {
  const std::string s = Trimmed(line);
  if (s.empty() || s[0] == '*' || s[0] == '.' || s[0] == '+') return true;
  const std::vector<std::string> w = Words(WithoutComments(s));
  if (w.empty()) return true;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0][0])));
  std::string type;
  uint16_t rank = 0;
  return std::string_view("RVICD").find(letter) != std::string_view::npos &&
         SplitName(w[0], &type, &rank);
}

}  // namespace

std::string AtLine(const std::string& file, int line) {
  return "line " + std::to_string(line) + (file.empty() ? "" : " of " + file) + ": ";
}

std::string NetCard::At() const {
  std::string s = AtLine(file, line);
  // Drops the ": " that AtLine puts last.
  s.resize(s.size() - 2);
  return s;
}

NetLines SplitCards(const std::string& text, const std::string& file) {
  NetLines r;
  // Editors on Windows may begin a UTF-8 file with its byte-order mark.
  std::string_view body(text);
  if (body.substr(0, 3) == "\xef\xbb\xbf") body.remove_prefix(3);
  const std::vector<std::string_view> lines = PhysicalLines(body);
  int controlAt = 0;  // the line of an open .control, 0 outside one
  bool joinable = false;
  for (size_t k = 0; k < lines.size(); ++k) {
    const int n = static_cast<int>(k) + 1;
    if (lines[k].find('\0') != std::string_view::npos) {
      r.error = AtLine(file, n) + "a NUL byte: a netlist is text, and this line would be read cut short";
      return r;
    }
    if (n == 1 && file.empty() && !ReadsAsCard(std::string(lines[k]))) {
      r.title = Trimmed(lines[k]);
      continue;
    }
    const std::string s = WithoutComments(lines[k]);
    if (s.empty()) continue;
    // Tested before the + case, so continuation lines inside the block are skipped with the rest.
    if (controlAt) {
      if (Lower(Words(s)[0]) == ".endc") {
        r.warnings.push_back(AtLine(file, controlAt) + "the .control block (to line " + std::to_string(n) +
                             ") is for ngspice's own commands: the main job does not use it");
        controlAt = 0;
      }
      continue;
    }
    if (s[0] == '+') {
      if (!joinable) {
        r.error = AtLine(file, n) + "a + line continues the card before it, and there is none";
        return r;
      }
      NetCard& c = r.cards.back();
      c.text += " " + Trimmed(std::string_view(s).substr(1));
      // Split again from the whole text, so that a pair may span lines: "rth=" and "+ 40" give
      // "rth=40".
      c.words = Words(c.text);
      continue;
    }
    NetCard c;
    c.file = file;
    c.line = n;
    c.text = s;
    c.words = Words(s);
    if (Lower(c.words[0]) == ".control") {
      controlAt = n;
      // A + line after the block is then an error rather than being joined to the card before the
      // block.
      joinable = false;
      continue;
    }
    r.cards.push_back(std::move(c));
    joinable = true;
  }
  if (controlAt) r.error = AtLine(file, controlAt) + ".control without its .endc";
  return r;
}

/*
 * Turns a netlist's text into a Netlist or an error. The text is split into cards and its includes
 * expanded; each card then goes, in order, to the dot-card or the element reader, and all of them
 * add to one shared NetReader. The checks of the whole netlist wait until the last card, because a
 * thermometer card may come before the element it names.
 */
#include "sim/netlist/netlist.h"

#include <algorithm>
#include <cctype>

#include "sim/netlist/netlist_include.h"
#include "sim/netlist/netlist_lines.h"
#include "sim/netlist/netlist_reader.h"

std::string NameKey(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool SplitName(const std::string& name, std::string* type, uint16_t* rank) {
  size_t p = name.size();
  while (p > 0 && std::isdigit(static_cast<unsigned char>(name[p - 1]))) --p;
  // "R12" stops with p at 1. "Rload" has no digits and "12" no letters, so both are refused, and
  // the limit of five digits keeps std::stoul below from overflowing.
  if (p == 0 || p == name.size() || p > kTypeNameUnits || name.size() - p > 5) return false;
  if (!std::all_of(name.begin(), name.begin() + p, [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
    return false;
  const unsigned long r = std::stoul(name.substr(p));
  // Five digits can still pass 16 bits: "R70000" is refused here, before either output is written.
  if (r > 65535) return false;
  *type = name.substr(0, p);
  *rank = static_cast<uint16_t>(r);
  return true;
}

bool IsGroundNode(const std::string& node) { return node == "0" || NameKey(node) == "gnd"; }

double Netlist::Param(int index, double otherwise) const {
  double v = otherwise;
  // No break: when several cards set one entry, the last one wins, and ParamLine follows the same
  // rule.
  for (const auto& [i, x] : params)
    if (i == index) v = x;
  return v;
}

int Netlist::ParamLine(int index) const {
  int line = 0;
  for (size_t k = 0; k < params.size() && k < paramLines.size(); ++k)
    if (params[k].first == index) line = paramLines[k];
  return line;
}

const NetElement* Netlist::Find(const std::string& name) const {
  const std::string key = NameKey(name);
  for (const NetElement& e : elements)
    if (NameKey(e.name) == key) return &e;
  return nullptr;
}

namespace {

bool ReadCard(NetReader& rd, const NetCard& c) {
  // Only a card after .end fails; a netlist without .end is read to its last card.
  if (rd.ended) return rd.Fail(c, "text after .end");
  return c.words[0][0] == '.' ? ReadDotCard(rd, c) : ReadElement(rd, c);
}

NetlistRead ReadText(const std::string& text, const std::wstring& folder, std::vector<std::wstring> reading,
                     bool toRun) {
  NetReader rd;
  rd.toRun = toRun;
  NetLines lines = SplitCards(text, "");
  if (lines.error.empty()) ExpandIncludes(lines, folder, reading);
  rd.r.warnings = std::move(lines.warnings);
  if (!lines.error.empty()) {
    rd.r.error = lines.error;
    return rd.r;
  }
  rd.r.net.title = lines.title;
  for (const NetCard& c : lines.cards)
    if (!ReadCard(rd, c)) return rd.r;
  NumberTheUnnumbered(rd);
  if (rd.r.error.empty()) CheckWhole(rd);
  return rd.r;
}

}  // namespace

NetlistRead ParseNetlist(const std::string& text, bool toRun) { return ReadText(text, L"", {}, toRun); }

NetlistRead ReadNetlistFile(const std::wstring& path) {
  std::string text;
  if (!ReadWholeText(path, &text)) {
    NetlistRead r;
    r.error = "cannot open the netlist";
    return r;
  }
  return ReadText(text, FolderOf(path), {FileKey(path)}, true);
}

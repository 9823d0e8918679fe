// The reader's own parts, shared by its files: the state between the cards
// of one netlist and the reading of each kind of card.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sim/netlist/netlist.h"
#include "sim/netlist/netlist_lines.h"

// Thermometers are all of the probe's kind, whatever their letters.
inline constexpr char kProbeLetter = '.';

struct NetReader {
  NetlistRead r;
  bool toRun = false;  // a netlist to run must end
  bool ended = false;
  // The schematic links pins by kind and number: two elements of one letter
  // and number (R1 and RX1, R1 and R01), or two such thermometers, would be
  // one component to it. -> the name as written and where.
  std::map<std::pair<char, uint16_t>, std::pair<std::string, std::string>> numbered;
  // Element names in lower case -> the name as written and where.
  std::map<std::string, std::pair<std::string, std::string>> names;
  // Node names in lower case -> the node as first written.
  std::map<std::string, std::string> nodes;
  // What may be set once ("end time", "display step", "ambient") -> the card
  // that set it and where.
  std::map<std::string, std::pair<std::string, std::string>> once;
  // Elements whose names are not letters then a number, to be numbered
  // once every card is read.
  std::vector<size_t> unnumbered;

  bool Fail(const NetCard& c, const std::string& why) {
    r.error = c.At() + ": " + why;
    return false;
  }
};

// A name in lower case: one text for every spelling of one name.
std::string NameKey(std::string s);

// Each false with `rd.r.error` set.
bool ReadDotCard(NetReader& rd, const NetCard& c);
bool ReadElement(NetReader& rd, const NetCard& c);

// The value fields of a V or I card from word `*k` on: "12", "DC 12".
// False with `why` set.
bool ReadSourceValue(const std::vector<std::string>& w, size_t* k, NetElement* e, std::string* why);

// "" when `name` of `letter` and `rank` is new, else why not.
std::string SameNumber(NetReader& rd, char letter, uint16_t rank, const std::string& name,
                       const std::string& at);

// A free number for each element named otherwise than letters then a number.
void NumberTheUnnumbered(NetReader& rd);

// The checks that need the whole netlist.
void CheckWhole(NetReader& rd);

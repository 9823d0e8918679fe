// A netlist's text as cards: its lines however they end, comments taken
// out, "+" lines joined to the card they continue, .control blocks set
// aside.
#pragma once

#include <string>
#include <vector>

struct NetCard {
  std::string file;                // "" for the netlist itself, else as its .include names it
  int line = 0;                    // of the card's first line, in its file
  std::string text;                // the card, comments out, continuations joined
  std::vector<std::string> words;  // "key = value" already joined to "key=value"
  std::string At() const;          // "line 4", "line 4 of parts.inc"
};

struct NetLines {
  std::string title;  // the netlist's first line, when it is one
  std::vector<NetCard> cards;
  std::vector<std::string> warnings;
  std::string error;  // "line N: ..."
};

// `file` is "" for the netlist itself, whose first line may be its title:
// it is, unless it is blank, a "*" comment, a card or begins with an element
// name of letters then a number ("R1 1 0 5"), which is read as a card.
NetLines SplitCards(const std::string& text, const std::string& file);

// "line 4: ", "line 4 of parts.inc: ".
std::string AtLine(const std::string& file, int line);

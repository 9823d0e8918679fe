#include "engine/numbering/numbering_walks.h"

namespace {

enum NumberStep : uint8_t {
  kForward,   // the pin that this pin links to
  kBackward,  // the pins that link to this pin
};

}  // namespace

void PropageSommet(NumberingWalks& w, int32_t i, int b, uint16_t n) {
  if (b < 0 || b >= kReducedPins) throw RangeError("pin number beyond two pins");
  RunState& run = w.run;
  const PinIndex& index = w.index;
  std::vector<NumberingWalks::NumberFrame>& stack = w.numberStack;
  stack.clear();
  auto give = [&](int32_t k, int p) {
    run.Gest[k].Sommet[p] = n;
    w.numbered[PinId(k, p)] = 1;
    stack.push_back({k, static_cast<uint8_t>(p), kForward});
  };
  give(i, b);
  while (!stack.empty()) {
    NumberingWalks::NumberFrame& f = stack.back();
    int32_t nextK = -1;  // the pin to number before this frame goes on
    int nextPin = 0;
    if (f.step == kForward) {
      f.step = kBackward;
      const int32_t group = index.LinkTarget(f.a, f.pin);
      if (group != PinIndex::kNoGroup) {
        // Only the first component with the named identity counts.
        const int32_t k = index.Named(group).front();
        const int e = index.LinkedPin(f.a, f.pin);
        if (e >= kGestPins) throw RangeError("linked pin beyond the node entries");
        if (e < index.Pins(k) && !w.IsNumbered(k, e)) {
          nextK = k;
          nextPin = e;
        }
      }
    } else {
      const int32_t slot = index.NamingSlot(f.a, f.pin);
      const auto naming = index.Naming(slot);
      int32_t& c = w.namingSeen[slot];
      while (nextK < 0 && c < static_cast<int32_t>(naming.size())) {
        const int32_t id = naming[c++];
        if (!w.numbered[id]) {
          nextK = PinComponent(id);
          nextPin = PinOfId(id);
        }
      }
      if (nextK < 0) stack.pop_back();
    }
    if (nextK >= 0) give(nextK, nextPin);  // `f` is not used past this point
  }
}

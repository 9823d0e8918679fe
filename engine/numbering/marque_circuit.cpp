#include "engine/numbering/numbering_walks.h"

namespace {

// Where a frame of the walk goes on; one recursive call of the literal walk
// is one frame, and a frame that hands a component to a new frame resumes
// at the same place in its scan afterwards.
enum MarkStep : uint8_t {
  kSameComponent,  // the other reduced components of its schematic component
  kControlling,    // the component its dependent link names
  kForward,        // the components that pin `pin` links to
  kBackward,       // the pins that link to pin `pin`
};

}  // namespace

void MarqueCircuit(NumberingWalks& w, int32_t i) {
  RunState& run = w.run;
  const PinIndex& index = w.index;
  std::vector<NumberingWalks::MarkFrame>& stack = w.markStack;
  stack.clear();
  auto enter = [&](int64_t k) {
    run.Gest[k].Circuit = 1;
    w.marked[k] = 1;
    stack.push_back({static_cast<int32_t>(k), kSameComponent, 0, 0});
  };
  enter(i);
  while (!stack.empty()) {
    NumberingWalks::MarkFrame& f = stack.back();
    const int32_t a = f.a;
    int64_t next = -1;  // the component to walk from before this frame goes on
    switch (f.step) {
      case kSameComponent: {
        const int32_t group = index.SameGroup(a);
        const auto same = index.Same(group);
        int32_t& c = w.sameMarked[group];
        while (next < 0 && c < static_cast<int32_t>(same.size())) {
          const int32_t k = same[c++];
          if (!w.InCircuit(k)) next = k;
        }
        if (next < 0) f.step = kControlling;
        break;
      }
      case kControlling: {
        f.step = kForward;
        if (index.IsControlled(a)) {
          const int64_t k = int64_t{a} + run.PR[a].LienCompo;
          if (!w.InCircuit(k)) next = k;
        }
        break;
      }
      case kForward: {
        if (f.pin >= index.Pins(a)) {
          stack.pop_back();
          break;
        }
        const int32_t group = index.LinkTarget(a, f.pin);
        const auto named =
            group == PinIndex::kNoGroup ? std::span<const uint16_t>{} : index.Named(group);
        // The scan ends at the first match that is already marked.
        if (f.cursor < static_cast<int32_t>(named.size()) &&
            !w.InCircuit(named[f.cursor])) {
          next = named[f.cursor++];
        } else {
          f.step = kBackward;
        }
        break;
      }
      case kBackward: {
        const int32_t slot = index.NamingSlot(a, f.pin);
        const auto naming = index.Naming(slot);
        int32_t& c = w.namingSeen[slot];
        while (next < 0 && c < static_cast<int32_t>(naming.size())) {
          const int32_t k = PinComponent(naming[c++]);
          if (!w.InCircuit(k)) next = k;
        }
        if (next < 0) {
          ++f.pin;
          f.cursor = 0;
          f.step = kForward;
        }
        break;
      }
    }
    if (next >= 0) enter(next);  // `f` is not used past this point
  }
  // The cursors start again for the numbering walks, which follow.
  w.namingSeen.Zero();
}

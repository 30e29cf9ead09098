// The plain set counter.
#include "assocbase/SetCounter.h"

#include "statbase/core/AkDisplay.h"

namespace ASSOC_NAMESPACE_800 {

void SetCounter::Display(std::ostream& out) const {
    out << " count=" << fCount << ", TID=" << fOrdinalOfEntry << '\n';
    out.flush();
}

// The qualified call fixes the base format, so an override of Display in a derived class is not
// used here.
void SetCounter::display() const { SetCounter::Display(*AkDisplay_820::GetOutStream()); }

void CarmaSetDescriptor::display() const {
    std::ostream& out = *AkDisplay_820::GetOutStream();
    out << " count=" << fCount << ", TID=" << fOrdinalOfEntry << ", max missed=" << fMaxMissed << '\n';
    out.flush();
}

namespace {
// The room of a lattice counter's adjacent list made without a size, and its growth step.
constexpr int kDefaultAdjacentCapacity = 10;
} // namespace

LatticeSetDescriptor::LatticeSetDescriptor() : fAdjacentItems(kDefaultAdjacentCapacity, kDefaultAdjacentCapacity) {}

// The ordinal of entry starts at 0, and capacity serves both as the first room of the adjacent
// list and as its growth step.
LatticeSetDescriptor::LatticeSetDescriptor(int count, int capacity)
    : SetCounter(count, 0), fAdjacentItems(capacity, capacity) {}

LatticeSetDescriptor::LatticeSetDescriptor(int count, int ordinalOfEntry, int maxMissed, int capacity)
    : SetCounter(count, ordinalOfEntry), fMaxMissed(maxMissed), fAdjacentItems(capacity, capacity) {}

// The list is made with room for exactly the other's items and a growth step of 1, so the copy
// carries no spare capacity and a later add has to extend it.
LatticeSetDescriptor::LatticeSetDescriptor(const LatticeSetDescriptor& other)
    : SetCounter(other.fCount, other.getOrdinalOfEntry()), fMaxMissed(other.getMaxMissed()),
      fAdjacentItems(other.getNumberOfAdjacent(), 1) {
    // Items are added one by one in their order, giving the copy an adjacent list of its own.
    for (int i = 0; i < other.getNumberOfAdjacent(); ++i) fAdjacentItems.add(other.getAdjacentItem(i));
}

void LatticeSetDescriptor::display() const {
    std::ostream& out = *AkDisplay_820::GetOutStream();
    // Prints how many adjacent items there are, not the items themselves.
    out << " count=" << fCount << ", TID=" << fOrdinalOfEntry << ", max missed=" << fMaxMissed
        << ", num of adjacent=" << fAdjacentItems.getSize() << '\n';
    out.flush();
}

} // namespace ASSOC_NAMESPACE_800

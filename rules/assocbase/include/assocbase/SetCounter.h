#ifndef ASSOCBASE_SETCOUNTER_H
#define ASSOCBASE_SETCOUNTER_H

#include "assocbase/SimpleArray.h"

#include <istream>
#include <ostream>

namespace ASSOC_NAMESPACE_800 {

/// The counter an item set carries in a table: how many transactions held the set and at which
/// transaction it was entered ("TID"). The base of the counter family; the hash tables hold
/// pointers to it and delete through the virtual destructor. A plain counter misses nothing:
/// it answers 0 missed occurrences and ignores the missed-count setters, so the same counting
/// code serves the counters that keep a bound on missed occurrences. The virtual slot order is
/// part of the interface.
class SetCounter {
public:
    SetCounter() = default;
    SetCounter(int count, int ordinalOfEntry) : fCount(count), fOrdinalOfEntry(ordinalOfEntry) {}
    SetCounter(const SetCounter&) = default;
    SetCounter& operator=(const SetCounter&) = default;
    virtual ~SetCounter() = default;

    virtual int getOrdinalOfEntry() const { return fOrdinalOfEntry; }
    virtual void setOrdinalOfEntry(int ordinal) { fOrdinalOfEntry = ordinal; }
    /// " count=", the count, ", TID=", the ordinal and a line end, to the diagnostic stream.
    virtual void display() const;
    /// The same text to out.
    virtual void Display(std::ostream& out) const;
    /// 0: a plain counter misses nothing.
    virtual int getMaxMissed() const { return 0; }
    /// Ignored by a plain counter.
    virtual void setMaxMissed(int) {}
    /// Ignored by a plain counter.
    virtual void decrementMaxMissed() {}
    /// The binary form: "SC", the count, the ordinal. Answers 10.
    virtual int writeObject(std::ostream& out) const;
    /// Reads the binary form of this class; throws IOException (after "Error reading
    /// SetCounter!") on another tag or a cut stream, leaving the counter as it was.
    virtual int readObject(std::istream& in);
    /// The savexml object "SetCounter" (depth 4): the count and the ordinal.
    virtual int writeObjectXML(std::ostream& out) const;
    /// Reads the savexml object; 0 (after the class's message) on a miss.
    virtual int readObjectXML(std::istream& in);

    int getCount() const { return fCount; }
    void setCount(int count) { fCount = count; }
    void incrementCount() { ++fCount; }

protected:
    int fCount = 1;
    int fOrdinalOfEntry = 0;
};

/// A counter that also bounds the occurrences it may have missed because its set was entered
/// late: count + maxMissed bounds the true support count from above (the CARMA builder).
class CarmaSetDescriptor : public SetCounter {
public:
    CarmaSetDescriptor() = default;
    CarmaSetDescriptor(int count, int ordinalOfEntry, int maxMissed)
        : SetCounter(count, ordinalOfEntry), fMaxMissed(maxMissed) {}
    ~CarmaSetDescriptor() override = default;

    /// " count=", ", TID=", ", max missed=" with their values, to the diagnostic stream.
    void display() const override;
    int getMaxMissed() const override { return fMaxMissed; }
    void setMaxMissed(int maxMissed) override { fMaxMissed = maxMissed; }
    /// Lowers the bound by one, below 0 too.
    void decrementMaxMissed() override { --fMaxMissed; }
    virtual int getTID() const { return fOrdinalOfEntry; }

    /// "CSD", the count, the ordinal, the bound. Answers 15.
    int writeObject(std::ostream& out) const override;
    int readObject(std::istream& in) override;
    int writeObjectXML(std::ostream& out) const override;
    int readObjectXML(std::istream& in) override;

private:
    int fMaxMissed = 0;
};

/// The lattice counter of a set: a missed-occurrence bound as CarmaSetDescriptor's and the
/// ascending list of adjacent items, each of which added to the set gives a set stored one
/// level up.
class LatticeSetDescriptor : public SetCounter {
public:
    /// Count 1, ordinal 0, nothing missed, room for 10 adjacent items growing by 10.
    LatticeSetDescriptor();
    /// The count, ordinal 0, nothing missed, room for capacity items growing by capacity.
    LatticeSetDescriptor(int count, int capacity);
    LatticeSetDescriptor(int count, int ordinalOfEntry, int maxMissed, int capacity);
    /// The other's count, ordinal and bound; a new list of capacity equal to the other's item
    /// count, growing by 1.
    LatticeSetDescriptor(const LatticeSetDescriptor& other);
    LatticeSetDescriptor& operator=(const LatticeSetDescriptor&) = delete;
    ~LatticeSetDescriptor() override = default;

    /// " count=", ", TID=", ", max missed=", ", num of adjacent=" with their values.
    void display() const override;
    int getMaxMissed() const override { return fMaxMissed; }
    void setMaxMissed(int maxMissed) override { fMaxMissed = maxMissed; }
    void decrementMaxMissed() override { --fMaxMissed; }
    virtual int getTID() const { return fOrdinalOfEntry; }

    /// Inserts an adjacent item in ascending order (a present item is inserted again).
    void addAdjacentItem(int item) { fAdjacentItems.add(item); }
    /// The i-th adjacent item; 0 for a position outside the list.
    int getAdjacentItem(int i) const { return i >= 0 && i < fAdjacentItems.getSize() ? fAdjacentItems[i] : 0; }
    int getNumberOfAdjacent() const { return fAdjacentItems.getSize(); }
    const OrderedArray& getAdjacentItems() const { return fAdjacentItems; }
    OrderedArray& getAdjacentItems() { return fAdjacentItems; }

    /// "LSD", the count, the ordinal, the bound, n and the n adjacent items. Answers 19 + 4n.
    int writeObject(std::ostream& out) const override;
    /// Also throws for a negative n, more items than the stream holds or items that do not
    /// ascend strictly.
    int readObject(std::istream& in) override;
    int writeObjectXML(std::ostream& out) const override;
    int readObjectXML(std::istream& in) override;

private:
    int fMaxMissed = 0;
    OrderedArray fAdjacentItems;
};

} // namespace ASSOC_NAMESPACE_800

#endif

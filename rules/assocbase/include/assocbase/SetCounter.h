#ifndef ASSOCBASE_SETCOUNTER_H
#define ASSOCBASE_SETCOUNTER_H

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

    int getCount() const { return fCount; }
    void setCount(int count) { fCount = count; }
    void incrementCount() { ++fCount; }

protected:
    int fCount = 1;
    int fOrdinalOfEntry = 0;
};

} // namespace ASSOC_NAMESPACE_800

#endif

#ifndef SEQBASE_SEQUENCECOUNTER_H
#define SEQBASE_SEQUENCECOUNTER_H

// The counter paired with every stored sequence: its count, the CARMA entry ordinal and missed
// bound, the gap statistics and the one-item extensions the lattice links to.

#include <iosfwd>
#include <utility>
#include <vector>

namespace SEQUENCE_NAMESPACE_800 {

// Statistics of the time gaps observed for a sequence. The first gap goes to InitialGap.
class StatsBucket {
public:
    StatsBucket() = default;
    virtual ~StatsBucket() = default;

    void InitialGap(double gap);
    void UpdateGap(double gap);
    double GetNOfGaps() const { return fNOfGaps; }
    double GetSumOfGaps() const { return fSumOfGaps; }
    double GetMinOfGaps() const { return fMinOfGaps; }
    double GetMaxOfGaps() const { return fMaxOfGaps; }
    // sum / n, 0 without gaps.
    double GetMeanOfGaps() const;

    // Persistence: binary tag "SB", savexml object "StatsBucket".
    int writeObject(std::ostream& out) const;
    int readObject(std::istream& in);
    int writeObjectXML(std::ostream& out) const;
    int readObjectXML(std::istream& in);

private:
    double fNOfGaps = 0.0;
    double fSumOfGaps = 0.0;
    double fMinOfGaps = 0.0;
    double fMaxOfGaps = 0.0;
};

// (item, position) pairs of the one-item extensions, ordered by item, then position, each once.
// The pairs lie in sorted arrays, kept a second time ordered by position: the queries walk the
// pairs of one or two positions for every sequence they meet.
class AdjacencySet {
public:
    using value_type = std::pair<int, int>;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = const_iterator;

    // Inserts the pair unless present; the iterator names the stored pair.
    std::pair<const_iterator, bool> insert(const value_type& pair);
    const_iterator find(const value_type& pair) const;
    std::size_t count(const value_type& pair) const { return find(pair) != end() ? 1 : 0; }
    const_iterator begin() const { return fPairs.begin(); }
    const_iterator end() const { return fPairs.end(); }
    std::size_t size() const { return fPairs.size(); }
    bool empty() const { return fPairs.empty(); }
    void clear() {
        fPairs.clear();
        fByPosition.clear();
    }
    // The pairs of one position, in ascending item order: [first, second).
    std::pair<const value_type*, const value_type*> atPosition(int position) const;

private:
    std::vector<value_type> fPairs;
    // The same pairs ordered by position, then item.
    std::vector<value_type> fByPosition;
};

class SequenceCounter {
public:
    // maxMissed 0, no adjacency set; the bucket (may be null) becomes the counter's.
    SequenceCounter(int ordinalOfEntry, int count, StatsBucket* bucket);
    SequenceCounter(const SequenceCounter&) = delete;
    SequenceCounter& operator=(const SequenceCounter&) = delete;
    virtual ~SequenceCounter();

    int getCount() const { return fCount; }
    int getOrdinalOfEntry() const { return fOrdinalOfEntry; }
    int getMaxMissed() const { return fMaxMissed; }
    StatsBucket* getStatsBucket() const { return fpStatsBucket; }
    void setCount(int count) { fCount = count; }
    void setOrdinalOfEntry(int ordinal) { fOrdinalOfEntry = ordinal; }
    void setMaxMissed(int maxMissed) { fMaxMissed = maxMissed; }
    // Takes ownership of the bucket (a previous one is released).
    void setStatsBucket(StatsBucket* bucket);
    // A mark a builder's pass sets on the counters it met (not persisted, not copied).
    int getPassMark() const { return fPassMark; }
    void setPassMark(int mark) { fPassMark = mark; }

    // Makes the set the counter's own (a previous one is released).
    void setAdjacentItems(AdjacencySet* items);
    const AdjacencySet* getAdjacentItems() const { return fpAdjacentItems; }
    int getNAdjacent() const;
    // Creates the set when needed and inserts the pair unless present; DictionaryFailure when
    // memory runs out.
    void addAdjacentItem(int item, int position);
    // Empties the set, which stays allocated.
    void clearAdjacentItems();

    // " count .. ordinalOfEntry .. max missed .."; the gap statistics at precision 2 (left so);
    // the adjacency list when asked. Flushes the stream.
    void display(std::ostream& os, bool withAdjacency) const;

    // Persistence: binary tag "SD" with its zero byte, savexml object "SequenceCounter".
    int writeObject(std::ostream& out) const;
    int readObject(std::istream& in);
    int writeObjectXML(std::ostream& out) const;
    int readObjectXML(std::istream& in);

private:
    int fCount;
    int fOrdinalOfEntry;
    int fMaxMissed;
    StatsBucket* fpStatsBucket;
    AdjacencySet* fpAdjacentItems;
    int fPassMark = 0;
};

// The counter kind the dictionary creates.
class CarmaSequenceDescriptor : public SequenceCounter {
public:
    CarmaSequenceDescriptor(int ordinalOfEntry, int maxMissed, int count) : SequenceCounter(ordinalOfEntry, count, nullptr) {
        setMaxMissed(maxMissed);
    }
};

} // namespace SEQUENCE_NAMESPACE_800

#endif

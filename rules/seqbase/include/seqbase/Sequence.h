#ifndef SEQBASE_SEQUENCE_H
#define SEQBASE_SEQUENCE_H

// The value types with which callers build customer sequences: a set of item codes that
// occurred together at one time, and an ordered list of such sets.

namespace SEQUENCE_NAMESPACE_800 {

// Tolerance of time equality: 2^-52, compared in extended precision.
extern const long double epsilon;

class TimedItemSet {
public:
    TimedItemSet();
    TimedItemSet(int sizeHint, double time);
    TimedItemSet(const TimedItemSet& other);
    TimedItemSet& operator=(const TimedItemSet& other);
    ~TimedItemSet();

    int Size() const;
    double GetTime() const;
    const int* Begin() const;
    const int* End() const;

    // Inserts the item at its ascending position; an item already present is not added again.
    void AddItem(int item);
    // Replaces the items by the n given ones (sorted, without duplicates) and sets the time.
    void AddAllItems(const int* items, int n, double time);
    void SetTime(double time);
    // No items, time 0.
    void Clear();

    // "(" items ")" on the display stream; with the time "[" time "]" before ")", which leaves
    // the stream in fixed notation with precision 0.
    void Display(bool withTime) const;

    // Same items and times closer than epsilon.
    bool operator==(const TimedItemSet& other) const;
    // Lexicographic order of the item lists; times are ignored.
    bool operator<(const TimedItemSet& other) const;

    class TimedItemSetImp;

private:
    TimedItemSetImp* fpImp;
};

class Sequence {
public:
    Sequence();
    explicit Sequence(int n);
    Sequence(const Sequence& other);
    Sequence& operator=(const Sequence& other);
    ~Sequence();

    // Number of sets.
    int Length() const;
    // Number of items over all sets.
    int Size() const;

    // Set i; throws the AkStatus 60001 (detail 0 the index, detail 1 the length) outside the sequence.
    const TimedItemSet& operator[](int i) const;
    // Time of set i; throws the AkStatus 60001 (detail 0 the index) outside the sequence.
    double GetTimeOfTimedItemSet(int i) const;

    // Appends a copy of the set.
    void AddTimedItemSet(const TimedItemSet* set);
    // Merges the other's first set into this one's last set (keeping this set's time), then
    // appends copies of the other's remaining sets. An empty other changes nothing; on an empty
    // sequence the other's sets are appended.
    void JoinCurrent(const Sequence* other);
    // Appends copies of all of the other's sets.
    void JoinTemporal(const Sequence* other);
    void Clear();

    // "<" sets ">" and a line feed on the display stream.
    void Display(bool withTimes) const;

    // Same length and equal sets (times count).
    bool operator==(const Sequence& other) const;
    // Set by set with TimedItemSet::operator<, the shorter first on a tie; times never count.
    bool operator<(const Sequence& other) const;

    class SequenceImp;

private:
    SequenceImp* fpImp;
};

} // namespace SEQUENCE_NAMESPACE_800

#endif

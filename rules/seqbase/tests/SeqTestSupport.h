/*
 * Lets tests write sequences as short texts, where "|" separates sets and blanks separate items.
 * SetArrays parses the text into the length-prefixed int arrays that the dictionary and NTSequence
 * take, and the other helpers build on it to create sequences, store them with counts or look up
 * their counters. TextOf goes the other way, so results can be compared as strings.
 */
#ifndef SEQBASE_TESTS_SEQTESTSUPPORT_H
#define SEQBASE_TESTS_SEQTESTSUPPORT_H

#include "seqbase/NTSequence.h"
#include "seqbase/Sequence.h"
#include "seqbase/SequenceDictionary.h"

#include <sstream>
#include <string>
#include <vector>

namespace seqtest {

// Length-prefixed set arrays from a text such as "1 4|2|3 5 6" (the empty text: no sets).
class SetArrays {
public:
    // "1 4|2" becomes {2, 1, 4} and {1, 2}. Items keep the order of the text and duplicates stay;
    // a gap as in "1||2" gives a set of length 0.
    explicit SetArrays(const std::string& text) {
        if (!text.empty()) {
            std::stringstream all(text);
            std::string part;
            while (std::getline(all, part, '|')) {
                std::vector<int> set(1, 0);
                std::stringstream items(part);
                int item = 0;
                while (items >> item) set.push_back(item);
                set[0] = static_cast<int>(set.size()) - 1;
                fvSets.push_back(set);
            }
        }
        // The pointers lead into fvSets, so they are taken once the sets are complete and hold
        // only while this object lives.
        for (std::vector<int>& set : fvSets) fvPointers.push_back(set.data());
    }
    // Null together with n() == 0 stands for the empty sequence.
    int** sets() { return fvPointers.empty() ? nullptr : fvPointers.data(); }
    int n() const { return static_cast<int>(fvSets.size()); }

private:
    std::vector<std::vector<int>> fvSets;
    std::vector<int*> fvPointers;
};

// A Sequence from the same text, set s at time times[s] (or s + 1).
inline SEQUENCE_NAMESPACE_800::Sequence MakeSequence(const std::string& text, const std::vector<double>& times = {}) {
    SEQUENCE_NAMESPACE_800::Sequence sequence;
    SetArrays arrays(text);
    for (int s = 0; s < arrays.n(); ++s) {
        SEQUENCE_NAMESPACE_800::TimedItemSet set;
        const int* items = arrays.sets()[s];
        // Element 0 is the length, so the items start one further on. A times list shorter than
        // the text is allowed: "1|2|3" with {5} gets the times 5, 2 and 3.
        set.AddAllItems(items + 1, items[0], s < static_cast<int>(times.size()) ? times[s] : s + 1.0);
        sequence.AddTimedItemSet(&set);
    }
    return sequence;
}

// The compact form takes no times, unlike MakeSequence.
inline SEQUENCE_NAMESPACE_800::NTSequence MakeNT(const std::string& text) {
    SetArrays arrays(text);
    return SEQUENCE_NAMESPACE_800::NTSequence(arrays.sets(), arrays.n());
}

// The text form "1 4|2|3 5 6" of a compact sequence.
template <typename Encoded>
std::string TextOf(const Encoded& sequence) {
    // Items appear in stored order, so a comparison with a text also checks the order. Note the
    // argument order of getItemInSet: item index first, then set index.
    std::string text;
    for (int s = 0; s < sequence.getNSets(); ++s) {
        if (s > 0) text += "|";
        for (int i = 0; i < sequence.getSizeOfSet(s); ++i) {
            if (i > 0) text += " ";
            text += std::to_string(sequence.getItemInSet(i, s));
        }
    }
    return text;
}

// Adds the sequence with a counter of the three numbers.
inline void Add(SEQUENCE_NAMESPACE_800::SequenceDictionary& d, const std::string& text, int ordinal, int maxMissed,
                int count) {
    SetArrays arrays(text);
    SEQUENCE_NAMESPACE_800::CarmaSequenceDescriptor counter(ordinal, maxMissed, count);
    d.addSequence(arrays.sets(), arrays.n(), &counter);
}

// The stored counter of the sequence, or null.
inline SEQUENCE_NAMESPACE_800::SequenceCounter* Counter(SEQUENCE_NAMESPACE_800::SequenceDictionary& d,
                                                        const std::string& text) {
    SetArrays arrays(text);
    // Callers that dereference the result directly must name a sequence that is stored with a
    // counter.
    return d.getDescriptor(arrays.sets(), arrays.n());
}

// The example dictionary of ten customers: <(1)> 6, <(2)> 5, <(3)> 4, <(1)(2)> 3, <(1)(3)> 2,
// <(1 2)> 2.
inline void FillTenCustomers(SEQUENCE_NAMESPACE_800::SequenceDictionary& d) {
    // The count of the empty sequence is N, the divisor of the supports: 6 of 10 gives <(1)>
    // support 0.6. The dictionary must already hold the empty sequence; building the lattice is
    // left to the caller.
    Counter(d, "")->setCount(10);
    for (const auto& e : std::vector<std::pair<std::string, int>>{
             {"1", 6}, {"2", 5}, {"3", 4}, {"1|2", 3}, {"1|3", 2}, {"1 2", 2}})
        Add(d, e.first, 0, 0, e.second);
}

} // namespace seqtest

#endif

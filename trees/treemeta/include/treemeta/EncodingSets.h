#ifndef TREEMETA_ENCODINGSETS_H
#define TREEMETA_ENCODINGSETS_H

#include <vector>

#include "treecommon/AkStatus.h"
#include "treemeta/EncodingSet.h"

namespace mdt_800 {

// An owned list of value sets: what a code stands for (every Decode answers one).
class EncodingSets {
public:
    EncodingSets() = default;
    /// Clones every set of the other list.
    EncodingSets(const EncodingSets& other);
    EncodingSets& operator=(const EncodingSets& other);
    EncodingSets(EncodingSets&& other) noexcept;
    EncodingSets& operator=(EncodingSets&& other) noexcept;
    ~EncodingSets();

    /// Appends a clone of the set.
    void AddEncodingSet(const EncodingSet& set);
    const std::vector<EncodingSet*>& GetEncodingSetList() const { return fvSets; }

    /// As many sets, equal position by position.
    bool operator==(const EncodingSets& other) const;

    /// A clone of the first interval (caller owns); null when there is none.
    Interval* GetFirstInterval() const;
    /// The first value of the first value list that has one (caller owns); null when none has.
    Variant* GetFirstValue() const;
    /// Copies of every interval, in list order.
    std::vector<Interval> GetAllIntervals() const;
    /// The values of every value list, in list order and item order.
    std::vector<Variant> GetAllValues() const;

private:
    void Clear();

    std::vector<EncodingSet*> fvSets;
};

// The sets of a variable's user-missing values.
class MissingValues {
public:
    MissingValues() = default;

    /// Appends a clone of a DiscreteValues or an Interval: 11002 for a set of any other kind
    /// (CutPoints included), 11001 for a set that contains the "none" value (every interval open
    /// to minus infinity does); nothing is added then.
    AkTree_800::AkStatus AddEncodingSet(const EncodingSet& set);
    /// True when some set contains the value.
    bool IsMissing(const Variant& value) const;
    const EncodingSets& GetEncodingSets() const { return fSets; }
    /// A copy (caller owns).
    MissingValues* Clone() const { return new MissingValues(*this); }
    bool operator==(const MissingValues& other) const { return fSets == other.fSets; }

private:
    EncodingSets fSets;
};

} // namespace mdt_800

#endif

#ifndef PMMLCORE_SCALESPLIT_H
#define PMMLCORE_SCALESPLIT_H

#include "pmmlcore/ScoreSplitVar.h"
#include "pmmlcore/ScoreValueRange.h"

#include <cstddef>
#include <memory>
#include <utility>

namespace AkVelmoraScore_820 {

/// The split of a continuous field: intervals, each leading to a child. Ranges are searched in
/// the order added and the first one containing the value decides, so overlapping ranges are
/// allowed. The split owns its ranges; one given to it shared (Range::Share) it deletes only as
/// its last holder. A split of one range, the split of every simple predicate, holds it without
/// a list of its own.
class ScaleSplit : public ScoreSplitVar {
public:
    /// A range and the child it leads to.
    using Entry = std::pair<ScoreValueRange*, int>;
    /// The entries of a split in the order added, viewed in place (valid until the split changes).
    class Entries {
    public:
        Entries(const Entry* first, size_t count) : fpFirst(first), fCount(count) {}
        const Entry* begin() const { return fpFirst; }
        const Entry* end() const { return fpFirst + fCount; }
        size_t size() const { return fCount; }
        bool empty() const { return fCount == 0; }
        const Entry& operator[](size_t i) const { return fpFirst[i]; }
        const Entry& front() const { return *fpFirst; }

    private:
        const Entry* fpFirst;
        size_t fCount;
    };

    /// No ranges, missing-value map -1; the field is lent.
    explicit ScaleSplit(const ScoreDictVar* var);
    /// The same field, a clone of every range, the same children and missing-value map.
    ScaleSplit(const ScaleSplit& other);
    ScaleSplit& operator=(const ScaleSplit&) = delete;
    /// Lets go of the ranges (Range::Release).
    ~ScaleSplit() override;

    ScoreSplitVar* Clone() const override;
    /// Appends range (owned from then on) leading to child; null is ignored.
    void PutSplit(ScoreValueRange* range, int child);
    int GetSplitVarType() const override { return SCALE_SPLIT; }
    /// The missing-value map for null or a value the field counts as missing (declared missing
    /// values included); else the child of the first range containing the value, -1 when none.
    int GetSplitChildIndex(const ScoreValue* value) const override;
    /// The missing-value map for the system-missing number only (declared missing values are
    /// not seen on this path); else the child of the first range containing x, -1 when none
    /// (NaN is in no range).
    int GetSplitChildIndex(double x) const override;
    /// The first range of child, still owned by the split; null when the child has none.
    ScoreValueRange* GetSplitValueRangeForIndex(int child) const;
    /// The first range added, still owned by the split; null without ranges.
    ScoreValueRange* GetSplitValueRangeFirst() const;
    /// The ranges and their children in the order added, still owned by the split.
    Entries GetSplitRanges() const { return {fCount > 1 ? fpMany.get() : &fOne, static_cast<size_t>(fCount)}; }
    void Display(std::ostream& out) const override;

private:
    // The entries: the only one in fOne; from the second on all of them in fpMany, whose room
    // is the count rounded up to a power of two (it doubles when a full one is added to).
    int fCount = 0;
    Entry fOne{nullptr, -1};
    std::unique_ptr<Entry[]> fpMany;
};

} // namespace AkVelmoraScore_820

#endif

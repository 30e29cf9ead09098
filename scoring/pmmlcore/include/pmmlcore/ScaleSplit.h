#ifndef PMMLCORE_SCALESPLIT_H
#define PMMLCORE_SCALESPLIT_H

#include "pmmlcore/ScoreSplitVar.h"
#include "pmmlcore/ScoreValueRange.h"

#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

/// The split of a continuous field: intervals, each leading to a child. Ranges are searched in
/// the order added and the first one containing the value decides, so overlapping ranges are
/// allowed. The split owns its ranges.
class ScaleSplit : public ScoreSplitVar {
public:
    /// No ranges, missing-value map -1; the field is lent.
    explicit ScaleSplit(const ScoreDictVar* var);
    /// The same field, a clone of every range, the same children and missing-value map.
    ScaleSplit(const ScaleSplit& other);
    ScaleSplit& operator=(const ScaleSplit&) = delete;
    /// Deletes the ranges.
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
    const std::vector<std::pair<ScoreValueRange*, int>>& GetSplitRanges() const { return fvRanges; }
    void Display(std::ostream& out) const override;

private:
    std::vector<std::pair<ScoreValueRange*, int>> fvRanges;
};

} // namespace AkVelmoraScore_820

#endif

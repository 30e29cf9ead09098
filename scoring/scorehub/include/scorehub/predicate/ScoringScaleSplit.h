#ifndef SCOREHUB_SCORINGSCALESPLIT_H
#define SCOREHUB_SCORINGSCALESPLIT_H

#include "scorehub/predicate/ScoringSplitVar.h"
#include "scorehub/predicate/ScoringValueRange.h"

#include <utility>
#include <vector>

namespace AkScoring_820 {

/// A split that lists ranges, each with its child, in insertion order; the first range that
/// holds a value decides.
class ScoringScaleSplit : public ScoringSplitVar {
public:
    /// No entries, missing-value child -1.
    explicit ScoringScaleSplit(const AkXML_820::IAkVariable* var);
    ScoringScaleSplit(const ScoringScaleSplit& other);
    ScoringScaleSplit& operator=(const ScoringScaleSplit&) = delete;
    /// Deletes the ranges.
    ~ScoringScaleSplit() override;

    ScoringSplitVar* Clone() const override;
    /// Appends the entry; the split takes the range.
    void PutSplit(ScoringValueRange* range, int child);
    /// Null, a missing value of the variable (ScoringPMMLParser::IsMissingValue) and a value
    /// no range holds give the missing-value child.
    int GetSplitChildIndex(const AkCommon_820::Value* value) const override;
    /// The range of the first entry with that child (the first entry); null when none.
    ScoringValueRange* GetSplitValueRangeForIndex(int child) const;
    ScoringValueRange* GetSplitValueRangeFirst() const;
    /// The name, the missing-value child, then each entry's child and range.
    void Display(std::ostream& out) const override;
    int GetEntryChildIndex(const AkCommon_820::Value* value) const override;

private:
    std::vector<std::pair<ScoringValueRange*, int>> fvEntries;
};

} // namespace AkScoring_820

#endif

#ifndef SCOREHUB_SCORINGDISCRETESPLIT_H
#define SCOREHUB_SCORINGDISCRETESPLIT_H

#include "scorehub/predicate/ScoringSplitVar.h"

#include <utility>
#include <vector>

namespace AkScoring_820 {

/// A split that lists field values, each with its child, in insertion order; the first entry
/// equal to a value (Value equality, so a text never equals a number) decides.
class ScoringDiscreteSplit : public ScoringSplitVar {
public:
    /// No entries, missing-value child -1, start and end index -1.
    explicit ScoringDiscreteSplit(const AkXML_820::IAkVariable* var);
    ScoringDiscreteSplit(const ScoringDiscreteSplit& other);
    ScoringDiscreteSplit& operator=(const ScoringDiscreteSplit&) = delete;
    /// Deletes the values.
    ~ScoringDiscreteSplit() override;

    ScoringSplitVar* Clone() const override;
    /// Appends the entry; the split takes the value.
    void PutSplit(AkCommon_820::Value* value, int child);
    /// Null, and a value no entry holds, give the missing-value child.
    int GetSplitChildIndex(const AkCommon_820::Value* value) const override;
    /// The entries' values (owned by the split): all, the first only, or those of one child.
    std::vector<AkCommon_820::Value*> GetSplitValues() const;
    std::vector<AkCommon_820::Value*> GetSplitValuesFirst() const;
    std::vector<AkCommon_820::Value*> GetSplitValuesForIndex(int child) const;
    void SetStartAndEndIndex(int start, int end);
    void GetStartAndEndIndex(int& start, int& end) const;
    /// The name, the kind (ordinal or categorical), the missing-value child, the start and end
    /// indexes when both are set, and one line per entry.
    void Display(std::ostream& out) const override;
    int GetEntryChildIndex(const AkCommon_820::Value* value) const override;

private:
    std::vector<std::pair<AkCommon_820::Value*, int>> fvEntries;
    int fStartIndex = -1;
    int fEndIndex = -1;
};

} // namespace AkScoring_820

#endif

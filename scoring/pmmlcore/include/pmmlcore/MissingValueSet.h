#ifndef PMMLCORE_MISSINGVALUESET_H
#define PMMLCORE_MISSINGVALUESET_H

#include "pmmlcore/ScoreMissingValueSet.h"

namespace AkVelmoraScore_820 {

/// The missing-value set: one vector of owned ranges.
class MissingValueSet : public ScoreMissingValueSet {
public:
    MissingValueSet() = default;
    /// Clones of the source's ranges in the same order.
    MissingValueSet(const MissingValueSet& other);
    /// Deletes the held ranges, then clones the source's.
    MissingValueSet& operator=(const MissingValueSet& other);
    ~MissingValueSet() override;

    ScoreMissingValueSet* Clone() const override;
    bool Add(ScoreValueRange* range) override;
    bool Remove(const ScoreValueRange* range) override;
    int Size() const override { return static_cast<int>(fvRanges.size()); }
    bool Contains(const ScoreValueRange* range) const override;
    std::vector<ScoreValueRange*> GetMissingValues() const override { return fvRanges; }
    /// The ranges themselves, without the copy GetMissingValues makes; still owned by the set.
    const std::vector<ScoreValueRange*>& GetRanges() const { return fvRanges; }
    std::ostream& Display(std::ostream& out) const override;

private:
    void Clear();

    std::vector<ScoreValueRange*> fvRanges;
};

} // namespace AkVelmoraScore_820

#endif

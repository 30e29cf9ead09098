#ifndef PMMLCORE_VALUEPROBABILITYSET_H
#define PMMLCORE_VALUEPROBABILITYSET_H

#include "pmmlcore/ScoreValueProbabilitySet.h"

namespace AkVelmoraScore_820 {

/// The value probability set: one vector of owned pairs in insertion order.
class ValueProbabilitySet : public ScoreValueProbabilitySet {
public:
    ValueProbabilitySet() = default;
    /// Clones of the source's pairs in the same order.
    ValueProbabilitySet(const ValueProbabilitySet& other);
    /// Deletes the held pairs, then clones the source's.
    ValueProbabilitySet& operator=(const ValueProbabilitySet& other);
    ~ValueProbabilitySet() override;

    ScoreValueProbabilitySet* Clone() const override;
    bool Add(ScoreValueProbability* pair) override;
    bool Remove(const ScoreValueProbability* pair) override;
    int Size() const override { return static_cast<int>(fvPairs.size()); }
    const std::vector<ScoreValueProbability*>& GetAllValueProbabilities() const override { return fvPairs; }
    double GetProbabilityOfValue(const ScoreValue* value) const override;
    bool Contains(const ScoreValue* value) const override;
    std::ostream& Display(std::ostream& out) const override;

private:
    // The first pair whose value == value, or null.
    const ScoreValueProbability* Find(const ScoreValue* value) const;
    void Clear();

    std::vector<ScoreValueProbability*> fvPairs;
};

} // namespace AkVelmoraScore_820

#endif

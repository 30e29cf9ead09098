#ifndef PMMLCORE_VALUELABELSET_H
#define PMMLCORE_VALUELABELSET_H

#include "pmmlcore/ScoreValueLabelSet.h"

namespace AkVelmoraScore_820 {

/// The value label set: one vector of owned labels.
class ValueLabelSet : public ScoreValueLabelSet {
public:
    ValueLabelSet() = default;
    /// Clones of the source's labels in the same order.
    ValueLabelSet(const ValueLabelSet& other);
    /// Deletes the held labels, then clones the source's.
    ValueLabelSet& operator=(const ValueLabelSet& other);
    ~ValueLabelSet() override;

    ScoreValueLabelSet* Clone() const override;
    bool Add(ScoreValueLabel* label) override;
    bool Remove(const ScoreValueLabel* label) override;
    int Size() const override { return static_cast<int>(fvLabels.size()); }
    const std::vector<ScoreValueLabel*>& GetAllValueLabels() const override { return fvLabels; }
    std::string GetLabelOfValue(const ScoreValue* value) const override;
    bool Contains(const ScoreValue* value) const override;
    std::ostream& Display(std::ostream& out) const override;

private:
    // The first label whose value == value, or null.
    const ScoreValueLabel* Find(const ScoreValue* value) const;
    void Clear();

    std::vector<ScoreValueLabel*> fvLabels;
};

} // namespace AkVelmoraScore_820

#endif

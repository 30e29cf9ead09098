#ifndef PMMLCORE_SCOREVALUELABELSET_H
#define PMMLCORE_SCOREVALUELABELSET_H

#include "pmmlcore/ScoreValueLabel.h"

#include <ostream>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

/// The value labels of a variable (its category list) in insertion order, owned by the set.
/// The virtual slot order is part of the interface.
class ScoreValueLabelSet {
public:
    virtual ~ScoreValueLabelSet() = default;
    /// A deep copy owned by the caller.
    virtual ScoreValueLabelSet* Clone() const = 0;
    /// Appends and owns a non-null label (duplicates included); false for null.
    virtual bool Add(ScoreValueLabel* label) = 0;
    /// Deletes the first label whose value equals the argument's; false for null or none.
    virtual bool Remove(const ScoreValueLabel* label) = 0;
    virtual int Size() const = 0;
    /// The labels, still owned by the set.
    virtual const std::vector<ScoreValueLabel*>& GetAllValueLabels() const = 0;
    /// The text of the first label whose value == value; empty for null or no match.
    virtual std::string GetLabelOfValue(const ScoreValue* value) const = 0;
    /// Whether some label's value == value; false for null.
    virtual bool Contains(const ScoreValue* value) const = 0;
    virtual std::ostream& Display(std::ostream& out) const = 0;

protected:
    ScoreValueLabelSet() = default;
    ScoreValueLabelSet(const ScoreValueLabelSet&) = default;
    ScoreValueLabelSet& operator=(const ScoreValueLabelSet&) = default;
};

} // namespace AkVelmoraScore_820

#endif

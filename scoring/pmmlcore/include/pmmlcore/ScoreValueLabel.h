#ifndef PMMLCORE_SCOREVALUELABEL_H
#define PMMLCORE_SCOREVALUELABEL_H

#include "pmmlcore/ScoreValue.h"

#include <ostream>
#include <string>

namespace AkVelmoraScore_820 {

/// A category value with its display text; the label owns its value. The virtual slot order is
/// part of the interface.
class ScoreValueLabel {
public:
    virtual ~ScoreValueLabel() = default;
    /// Takes ownership of a non-null value with a non-empty text; false (nothing changes, the
    /// value stays the caller's) otherwise.
    virtual bool SetValueLabel(ScoreValue* value, const std::string& label) = 0;
    /// Stores a non-empty text; false for the empty text.
    virtual bool SetLabel(const std::string& label) = 0;
    /// A deep copy owned by the caller.
    virtual ScoreValueLabel* Clone() const = 0;
    /// The values compared by their own operators; the texts take no part. A label without a
    /// value compares false.
    virtual bool operator==(const ScoreValueLabel& other) const = 0;
    virtual bool operator>(const ScoreValueLabel& other) const = 0;
    virtual bool operator<(const ScoreValueLabel& other) const = 0;
    virtual bool operator<=(const ScoreValueLabel& other) const = 0;
    virtual bool operator>=(const ScoreValueLabel& other) const = 0;
    virtual std::string GetLabel() const = 0;
    /// The value, still owned by the label; null when there is none.
    virtual ScoreValue* GetValue() const = 0;
    /// "Value: <text>;  Label: <label>" and a line feed.
    virtual std::ostream& Display(std::ostream& out) const = 0;

protected:
    ScoreValueLabel() = default;
    ScoreValueLabel(const ScoreValueLabel&) = default;
    ScoreValueLabel& operator=(const ScoreValueLabel&) = default;
};

} // namespace AkVelmoraScore_820

#endif

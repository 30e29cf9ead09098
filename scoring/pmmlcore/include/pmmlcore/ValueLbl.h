#ifndef PMMLCORE_VALUELBL_H
#define PMMLCORE_VALUELBL_H

#include "pmmlcore/ScoreValueLabel.h"

namespace AkVelmoraScore_820 {

/// The value label: an owned value (null in a default label) and its text.
class ValueLbl : public ScoreValueLabel {
public:
    ValueLbl() = default;
    /// Takes ownership of value.
    ValueLbl(ScoreValue* value, const std::string& label) : fpValue(value), fLabel(label) {}
    /// A clone of the other label's value and its text.
    ValueLbl(const ValueLbl& other);
    ValueLbl& operator=(const ValueLbl& other);
    ~ValueLbl() override;

    /// A replaced value is deleted unless it is the value given.
    bool SetValueLabel(ScoreValue* value, const std::string& label) override;
    bool SetLabel(const std::string& label) override;
    ScoreValueLabel* Clone() const override;
    bool operator==(const ScoreValueLabel& other) const override;
    bool operator>(const ScoreValueLabel& other) const override;
    bool operator<(const ScoreValueLabel& other) const override;
    bool operator<=(const ScoreValueLabel& other) const override;
    bool operator>=(const ScoreValueLabel& other) const override;
    std::string GetLabel() const override { return fLabel; }
    ScoreValue* GetValue() const override { return fpValue; }
    std::ostream& Display(std::ostream& out) const override;

private:
    ScoreValue* fpValue = nullptr;
    std::string fLabel;
};

} // namespace AkVelmoraScore_820

#endif

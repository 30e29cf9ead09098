#ifndef PMMLCORE_RANGE_H
#define PMMLCORE_RANGE_H

#include "pmmlcore/ScoreValueRange.h"

namespace AkVelmoraScore_820 {

/// The value range. Numeric containment uses two limits that follow the numeric bounds (a
/// bound of another kind leaves its limit infinite). A system-missing numeric lower bound means
/// no lower bound and becomes minus infinity; a system-missing upper bound stays, so that its
/// limit is the missing number.
class Range : public ScoreValueRange {
public:
    /// Owns min and max (the same object twice: the upper bound is a clone). Null bounds are
    /// minus and plus infinity.
    Range(ScoreValue* min, ScoreValue* max, bool lowIncluded, bool highIncluded);
    /// New numeric bounds; single value when min == max exactly.
    Range(double min, double max, bool lowIncluded, bool highIncluded);
    /// One value (owned), both ends included; null gives the bounds minus and plus infinity.
    explicit Range(ScoreValue* value);
    Range(const Range& other);
    Range& operator=(const Range& other);
    ~Range() override;

    bool operator==(const ScoreValueRange& other) const override;
    ScoreValueRange* Clone() const override;
    /// A replaced bound is deleted unless it is the value given.
    void SetMin(ScoreValue* value) override;
    void SetMax(ScoreValue* value) override;
    /// A single-value range: the value == the lower bound. Otherwise only a non-missing value
    /// of kind 0 or 5 can be inside: within the limits, or tolerantly equal to an included one.
    bool IsInRange(const ScoreValue* value) const override;
    bool IsInRange(double x) const override;
    ScoreValue* GetMin() const override { return fpMin; }
    ScoreValue* GetMax() const override { return fpMax; }
    bool GetHighEnd() const override { return fHighIncluded; }
    bool GetLowEnd() const override { return fLowIncluded; }
    std::ostream& Display(std::ostream& out) const override;

private:
    // Steps 3 and 4 of the containment of a number that is not system-missing.
    bool IsWithinLimits(double x) const;
    // A system-missing numeric value becomes minus infinity.
    static void MissingToMinusInfinity(ScoreValue* value);
    void UpdateSingleValue();

    ScoreValue* fpMin = nullptr;
    ScoreValue* fpMax = nullptr;
    bool fHighIncluded = false;
    bool fLowIncluded = false;
    bool fSingleValue = false;
    double fLowerLimit;
    double fUpperLimit;
};

} // namespace AkVelmoraScore_820

#endif

#ifndef PMMLCORE_RANGE_H
#define PMMLCORE_RANGE_H

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreValueRange.h"

#include <memory>

namespace AkVelmoraScore_820 {

/// The value range. Numeric containment uses two limits that follow the numeric bounds (a
/// bound of another kind leaves its limit infinite). A system-missing numeric lower bound means
/// no lower bound and becomes minus infinity; a system-missing upper bound stays, so that its
/// limit is the missing number. A bound that is the number of its limit, as every bound of the
/// numeric constructor is, lives inside the range (no allocation of its own); a value handed in
/// is owned and kept as it is. A range may be shared by the splits that hold the same interval
/// (Share): each lets go of it through Release and the last one deletes it.
class Range : public ScoreValueRange {
public:
    /// What the containment of a number reads of a range, copied out so that a caller scoring
    /// many records can test a number without the range object (see Contains).
    struct Limits {
        double lower;
        double upper;
        bool lowIncluded;
        bool highIncluded;
        bool singleValue;
    };

    /// Owns min and max (the same object twice: the upper bound is a clone). Null bounds are
    /// minus and plus infinity.
    Range(ScoreValue* min, ScoreValue* max, bool lowIncluded, bool highIncluded);
    /// New numeric bounds; single value when min == max exactly.
    Range(double min, double max, bool lowIncluded, bool highIncluded);
    /// One value (owned), both ends included; null gives the bounds minus and plus infinity.
    explicit Range(ScoreValue* value);
    /// A copy held by its maker alone (not shared).
    Range(const Range& other);
    /// Copies other's bounds and ends; who holds this range does not change.
    Range& operator=(const Range& other);
    ~Range() override;

    /// One more holder of this range, which lets go of it through Release. A shared range is
    /// one interval: what one holder changes in it, every holder sees.
    Range* Share() {
        ++fSharers;
        return this;
    }
    /// Lets go of range: a Range shared with another holder is left to it, anything else is
    /// deleted. Null is ignored.
    static void Release(ScoreValueRange* range);
    /// Whether other is exactly the interval of this range: the same limits, ends and kind of
    /// bounds, neither holding a bound apart (so that every getter answers the same for both).
    bool IsSameInterval(const Range& other) const;

    bool operator==(const ScoreValueRange& other) const override;
    ScoreValueRange* Clone() const override;
    /// A replaced bound is deleted unless it is the value given.
    void SetMin(ScoreValue* value) override;
    void SetMax(ScoreValue* value) override;
    /// A single-value range: the value == the lower bound. Otherwise only a non-missing value
    /// of kind 0 or 5 can be inside: within the limits, or tolerantly equal to an included one.
    bool IsInRange(const ScoreValue* value) const override;
    bool IsInRange(double x) const override;
    /// The limits IsInRange(double) tests.
    Limits GetLimits() const { return {LowerLimit(), UpperLimit(), fLowIncluded, fHighIncluded, fSingleValue}; }
    /// IsInRange(double) of the range whose limits these are: a single-value range holds the
    /// value tolerantly equal to its lower limit; otherwise a number that is not
    /// system-missing inside the limits or tolerantly equal to an included one.
    static bool Contains(const Limits& limits, double x) {
        if (limits.singleValue) return NumericValue::IsEqual(x, limits.lower);
        if (x == NumericValue::GetSysmisValue()) return false;
        return WithinLimits(limits, x);
    }
    ScoreValue* GetMin() const override {
        ScoreValue* held = fpApart != nullptr ? fpApart->min.get() : nullptr;
        return held != nullptr ? held : &fLower;
    }
    ScoreValue* GetMax() const override {
        ScoreValue* held = fpApart != nullptr ? fpApart->max.get() : nullptr;
        return held != nullptr ? held : &fUpper;
    }
    bool GetHighEnd() const override { return fHighIncluded; }
    bool GetLowEnd() const override { return fLowIncluded; }
    std::ostream& Display(std::ostream& out) const override;

private:
    // The containment of a number that is not system-missing: strictly inside the limits, or
    // tolerantly equal to an included one.
    static bool WithinLimits(const Limits& limits, double x) {
        return (limits.lower < x && x < limits.upper) ||
               (limits.lowIncluded && NumericValue::IsEqual(x, limits.lower)) ||
               (limits.highIncluded && NumericValue::IsEqual(x, limits.upper));
    }
    // A system-missing numeric value becomes minus infinity.
    static void MissingToMinusInfinity(ScoreValue* value);
    void UpdateSingleValue();
    // Holds value (owned) apart as the upper or lower bound, deleting the one held before unless
    // it is value; null makes the bound the one held inside again.
    void HoldApart(bool upper, ScoreValue* value);
    // The limits, read without a virtual call (the members are of exactly this kind).
    double LowerLimit() const { return fLower.NumericValue::GetDouble(); }
    double UpperLimit() const { return fUpper.NumericValue::GetDouble(); }

    // The limits; each is also the bound while no bound is held apart. The getters hand the
    // bounds out as modifiable values, so these are mutable.
    mutable NumericValue fLower{-NumericValue::gInfinity};
    mutable NumericValue fUpper{NumericValue::gInfinity};
    // Bounds held apart from their limits, owned; a null one is the limit above. Most ranges
    // hold none, and then no block.
    struct Apart {
        std::unique_ptr<ScoreValue> min;
        std::unique_ptr<ScoreValue> max;
    };
    std::unique_ptr<Apart> fpApart;
    bool fHighIncluded = false;
    bool fLowIncluded = false;
    bool fSingleValue = false;
    // The holders besides the first (see Share); it fits beside the flags.
    int fSharers = 0;
};

} // namespace AkVelmoraScore_820

#endif

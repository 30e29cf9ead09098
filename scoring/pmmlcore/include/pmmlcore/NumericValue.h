#ifndef PMMLCORE_NUMERICVALUE_H
#define PMMLCORE_NUMERICVALUE_H

#include "pmmlcore/ScoreValue.h"

#include <limits>
#include <string>

namespace AkVelmoraScore_820 {

/// A number (kind 0). The most negative finite double is the system-missing number; positive
/// infinity is an ordinary number. Numbers compare equal within a relative tolerance and order
/// with an absolute one.
class NumericValue : public ScoreValue {
public:
    /// The system-missing number (bit pattern 0xffefffffffffffff).
    static constexpr double gSysmisValue = -1.7976931348623157e308;
    /// The relative tolerance of IsEqual; this literal, not a multiple of the machine epsilon.
    static constexpr double fEpsilon = 2.22045e-14;
    static constexpr double gInfinity = std::numeric_limits<double>::infinity();
    /// Differences of magnitude below this count as equal in the ordering operators.
    static constexpr double kOrderTolerance = 1e-14;
    /// A value holding the system-missing number.
    static const NumericValue SYSMIS;

    NumericValue() = default;
    explicit NumericValue(double x) : fNumber(x) {}
    /// The number read by FromString.
    explicit NumericValue(const std::string& text);
    NumericValue(const NumericValue& other) = default;
    NumericValue& operator=(const NumericValue& other) = default;
    ~NumericValue() override = default;

    /// Reads the leading number of text in the classic locale. Empty, unreadable, 'nan',
    /// negative-overflow and underflowing text give the system-missing number; positive
    /// overflow and 'inf' give positive infinity; characters after the number are ignored.
    void FromString(const std::string& text);
    void SetDoubleValue(double x) { fNumber = x; }

    /// Takes the number of a numeric value (kind 0); any other kind, a date-time value or
    /// null included, leaves the number unchanged.
    void SetValue(const ScoreValue* other) override;
    ScoreValue* GetValue() const override;
    ScoreValue* Clone() const override;
    /// False for a value that is not of kind 0, else IsEqual of the two numbers.
    bool operator==(const ScoreValue& other) const override;
    /// The same as operator== on a non-null other; the flags only concern strings.
    bool Equal(const ScoreValue* other, bool noSpaceTrim, bool emptyStringOK) const override;
    /// Orderings on GetDouble of both sides (any kind), false when either side is missing.
    bool operator>(const ScoreValue& other) const override;
    bool operator<(const ScoreValue& other) const override;
    bool operator<=(const ScoreValue& other) const override;
    bool operator>=(const ScoreValue& other) const override;
    bool IsSystemMissingValue() const override { return fNumber == gSysmisValue; }
    /// The number truncated toward zero; outside the int range (missing included) INT_MIN.
    int GetInt() const override { return TruncateToInt(GetDouble()); }
    double GetDouble() const override { return fNumber; }
    /// Six significant digits in general notation; "Undefined" for missing and minus infinity.
    std::string GetString() const override;
    ValueType GetType() const override { return NUMERIC; }

    static double GetSysmisValue() { return gSysmisValue; }
    static double GetInfinity() { return gInfinity; }
    /// True for the system-missing number only (|x - missing| < fEpsilon).
    static bool IsSystemMissingValue(double x);
    /// Tolerant equality: 0 equals only 0, missing only missing, otherwise
    /// |a - b| < max(|a|, |b|) * fEpsilon (infinities are unequal).
    static bool IsEqual(double a, double b);
    /// x truncated toward zero, INT_MIN when x is outside the int range or not a number.
    static int TruncateToInt(double x);

protected:
    // The ordering difference of this value and other, false when either side is missing.
    bool OrderDifference(const ScoreValue& other, double& difference) const;

    double fNumber = gSysmisValue;
};

} // namespace AkVelmoraScore_820

#endif

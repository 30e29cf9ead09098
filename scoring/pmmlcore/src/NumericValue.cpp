/*
 * Holds one number in fNumber, with gSysmisValue standing for a missing one, and gives it text,
 * copying and comparison. Text goes in and out through ScoreNumberText. The four ordering
 * operators share OrderDifference and the absolute kOrderTolerance, while equality goes through
 * IsEqual, whose tolerance grows with the operands.
 */
#include "pmmlcore/NumericValue.h"

#include "ScoreNumberText.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace AkVelmoraScore_820 {

const NumericValue NumericValue::SYSMIS{};

NumericValue::NumericValue(const std::string& text) { FromString(text); }

void NumericValue::FromString(const std::string& text) {
    fNumber = gSysmisValue;
    if (text.empty()) return;
    double x = 0.0;
    const ScoreNumberText::Read read = ScoreNumberText::ReadLeading(text, x);
    fNumber = ScoreNumberText::ValueRead(read, x);
}

void NumericValue::SetValue(const ScoreValue* other) {
    if (other != nullptr && other->GetType() == NUMERIC) fNumber = other->GetDouble();
}

ScoreValue* NumericValue::GetValue() const { return new NumericValue(fNumber); }

ScoreValue* NumericValue::Clone() const { return new NumericValue(fNumber); }

bool NumericValue::operator==(const ScoreValue& other) const {
    if (other.GetType() != NUMERIC) return false;
    return IsEqual(fNumber, other.GetDouble());
}

bool NumericValue::Equal(const ScoreValue* other, bool, bool) const {
    return other != nullptr && *this == *other;
}

// Returns false and leaves difference untouched when either side is missing, so all four ordering
// operators answer false for a missing operand.
bool NumericValue::OrderDifference(const ScoreValue& other, double& difference) const {
    if (IsSystemMissingValue() || other.IsSystemMissingValue()) return false;
    difference = GetDouble() - other.GetDouble();
    return true;
}

bool NumericValue::operator>(const ScoreValue& other) const {
    double d = 0.0;
    return OrderDifference(other, d) && !(std::fabs(d) < kOrderTolerance) && d > 0;
}

bool NumericValue::operator<(const ScoreValue& other) const {
    double d = 0.0;
    return OrderDifference(other, d) && !(std::fabs(d) < kOrderTolerance) && d < 0;
}

// A difference below kOrderTolerance is a tie: <= and >= both hold, < and > both fail.
bool NumericValue::operator<=(const ScoreValue& other) const {
    double d = 0.0;
    return OrderDifference(other, d) && (std::fabs(d) < kOrderTolerance || d < 0);
}

bool NumericValue::operator>=(const ScoreValue& other) const {
    double d = 0.0;
    return OrderDifference(other, d) && (std::fabs(d) < kOrderTolerance || d > 0);
}

std::string NumericValue::GetString() const {
    // Missing, minus infinity and not-a-number are all "not above" the missing number.
    if (!(fNumber > gSysmisValue)) return "Undefined";
    return ScoreNumberText::Format(fNumber);
}

bool NumericValue::IsSystemMissingValue(double x) { return std::fabs(x - gSysmisValue) < fEpsilon; }

// Two zeros are settled first because the last test is strict and would compare 0 < 0. A missing
// number equals only another missing one, matched exactly.
bool NumericValue::IsEqual(double a, double b) {
    if (a == 0.0 && b == 0.0) return true;
    const bool aMissing = (a == gSysmisValue);
    const bool bMissing = (b == gSysmisValue);
    if (aMissing || bMissing) return aMissing && bMissing;
    return std::fabs(a - b) < std::max(std::fabs(a), std::fabs(b)) * fEpsilon;
}

// Not-a-number fails both comparisons and so also gives INT_MIN. The fraction is dropped towards
// zero: 2147483647.9 gives 2147483647.
int NumericValue::TruncateToInt(double x) {
    // -2147483649 < x < 2147483648 is exactly the range whose truncation fits an int.
    if (!(x > -2147483649.0 && x < 2147483648.0)) return INT_MIN;
    return static_cast<int>(x);
}

} // namespace AkVelmoraScore_820

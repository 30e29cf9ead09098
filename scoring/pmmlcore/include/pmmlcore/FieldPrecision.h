#ifndef PMMLCORE_FIELDPRECISION_H
#define PMMLCORE_FIELDPRECISION_H

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreDictVar.h"

namespace AkVelmoraScore_820 {

/// A number as a field of dataType "float" holds it: XML Schema's float is IEEE single
/// precision, so the number is rounded to the nearest single (a finite number beyond the
/// single range becomes an infinity of its sign, as IEEE rounding gives). NaN, the infinities
/// and the system-missing value are kept as they are.
double ToSinglePrecision(double x);

/// Whether the field holds its numbers in single precision (a numeric field of dataType
/// "float").
inline bool HoldsSinglePrecision(const ScoreDictVar& field) {
    return field.GetVarType() == ScoreDictVar::kNUMERIC_VAR &&
           field.GetNumericDataType() == ScoreDictVar::NDT_FLOAT;
}

/// A number as the field holds it: rounded to single precision for a float field, unchanged
/// for any other.
inline double AsFieldNumber(const ScoreDictVar& field, double x) {
    return HoldsSinglePrecision(field) ? ToSinglePrecision(x) : x;
}

/// value as the field holds it, in place: a numeric value's number rounded to single precision
/// for a float field; any other value, or a field of another type, left as it is.
inline void HoldAsField(const ScoreDictVar& field, ScoreValue& value) {
    if (value.GetType() == ScoreValue::NUMERIC && HoldsSinglePrecision(field)) {
        auto& number = static_cast<NumericValue&>(value);
        number.SetDoubleValue(ToSinglePrecision(number.GetDouble()));
    }
}

/// A record's value of field as the field holds it, for the readers of a model's inputs: for a
/// float field and a numeric value, held takes the value's number rounded to single precision
/// and &held is returned; any other value (null, a text, a value of another field) is returned
/// as it is. held is the reader's own value of that field, kept from record to record, so that
/// reading allocates nothing; it holds the number until the next call with it.
inline const ScoreValue* AsFieldValue(const ScoreDictVar& field, const ScoreValue* value, NumericValue& held) {
    if (value == nullptr || value->GetType() != ScoreValue::NUMERIC || !HoldsSinglePrecision(field)) return value;
    held.SetDoubleValue(ToSinglePrecision(value->GetDouble()));
    return &held;
}

} // namespace AkVelmoraScore_820

#endif

#ifndef PMMLCORE_FIELDPRECISION_H
#define PMMLCORE_FIELDPRECISION_H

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

} // namespace AkVelmoraScore_820

#endif

#ifndef FIELDXFORM_AKTRANSFORMTYPES_H
#define FIELDXFORM_AKTRANSFORMTYPES_H

// Conversions between the kinds of record values (statbase's Value) and the storage types of
// dictionary fields (the scoring core's ScoreDictVar), and the typed placeholder values of
// each. Global functions of the field transformation library.
#include "pmmlcore/ScoreDictVar.h"
#include "statbase/core/Value.h"

namespace AkVelmoraScore_820 {
class ScoreValue;
}

/// A real gives numeric, a string gives string; true. Any other kind: false, `type` untouched.
bool GetVarType(AkCommon_820::Value::ValueType kind, AkVelmoraScore_820::ScoreDictVar::VariableType& type);
/// Numeric and date-time give real, string gives string; true. Any other type: false, `kind`
/// untouched.
bool GetVarType(AkVelmoraScore_820::ScoreDictVar::VariableType type, AkCommon_820::Value::ValueType& kind);
/// The placeholder of a kind: the empty string, the system-missing real, or null for any other.
AkCommon_820::Value GetTypeValue(AkCommon_820::Value::ValueType kind);
/// A new scoring value owned by the caller: a date-time value of kind date-time at 0 seconds,
/// the empty string, or the system-missing number; null for any other type.
AkVelmoraScore_820::ScoreValue* GetTypeValue(AkVelmoraScore_820::ScoreDictVar::VariableType type);

#endif

#include "fieldxform/AkTransformTypes.h"

#include "pmmlcore/DateTimeValue.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/StringValue.h"

using AkCommon_820::Value;
using AkVelmoraScore_820::ScoreDictVar;

bool GetVarType(Value::ValueType kind, ScoreDictVar::VariableType& type) {
    switch (kind) {
    case Value::REAL_TYPE:
        type = ScoreDictVar::kNUMERIC_VAR;
        return true;
    case Value::STRING_TYPE:
        type = ScoreDictVar::STRING_VAR;
        return true;
    default:
        return false;
    }
}

bool GetVarType(ScoreDictVar::VariableType type, Value::ValueType& kind) {
    switch (type) {
    case ScoreDictVar::kNUMERIC_VAR:
    case ScoreDictVar::DATE_TIME_VAR:
        kind = Value::REAL_TYPE;
        return true;
    case ScoreDictVar::STRING_VAR:
        kind = Value::STRING_TYPE;
        return true;
    default:
        return false;
    }
}

Value GetTypeValue(Value::ValueType kind) {
    switch (kind) {
    case Value::STRING_TYPE:
        return Value::STRING_VALUE;
    case Value::REAL_TYPE:
        return Value::REAL_VALUE;
    default:
        return Value::NULL_VALUE;
    }
}

AkVelmoraScore_820::ScoreValue* GetTypeValue(ScoreDictVar::VariableType type) {
    switch (type) {
    case ScoreDictVar::DATE_TIME_VAR:
        return new AkVelmoraScore_820::DateTimeValue(0.0, AkVelmoraScore_820::DateTimeValue::DTV_DATE_TIME);
    case ScoreDictVar::STRING_VAR:
        return new AkVelmoraScore_820::StringValue("");
    case ScoreDictVar::kNUMERIC_VAR:
        return new AkVelmoraScore_820::NumericValue(AkVelmoraScore_820::NumericValue::GetSysmisValue());
    default:
        return nullptr;
    }
}

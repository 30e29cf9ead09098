/*
 * Looks up a split field's value, turns it into an encoder code and decides whether it counts as
 * missing. With case records, FindValue's result can feed EncodedValue, and IsMissingForPredicate
 * takes both the value and that code. With an encoded vector, ReadEncoded does the reading and the
 * missing test in one step. No state is kept between calls.
 */
#include "SplitPredicateEval.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreEncoder.h"

namespace AkVelmoraScore_820 {
namespace SplitPredicateEval {

const ScoreValue* FindValue(const ScoreDictVar& var, const ScoreCaseRecord* record, const ScoreCaseRecord* derived) {
    // When derived is given, a derived field is looked up there alone; record is not tried as a
    // second source.
    const ScoreCaseRecord* source = derived != nullptr && var.IsDerivedVariable() ? derived : record;
    if (source == nullptr) return nullptr;
    const ScoreValue* value = source->HasMap() ? source->Get(var.GetValueIndex()) : nullptr;
    if (value == nullptr) value = source->Get(var.GetName());
    return value;
}

double EncodedValue(const ScoreDictVar& var, const ScoreValue* value) {
    const ScoreEncoder* encoder = var.GetEncoder();
    if (encoder == nullptr || value == nullptr) return NumericValue::GetSysmisValue();
    return static_cast<double>(encoder->EncodeConst(value));
}

bool IsMissingForPredicate(const ScoreDictVar& var, const ScoreValue* value, double encoded) {
    if (value == nullptr) return true;
    if (var.GetMLevel() != ScoreDictVar::NOMINAL) return var.IsMissingValue(value);
    if (var.GetEncoder() != nullptr) return encoded == kNoCategory || var.IsMissingValue(value);
    return !var.IsValidValue(value);
}

bool ReadEncoded(const ScoreDictVar& var, const std::vector<double>& encoded, double& x) {
    const ScoreDictVar::MeasureLevel level = var.GetMLevel();
    const bool categorical = level == ScoreDictVar::ORDINAL || level == ScoreDictVar::NOMINAL;
    const int index = var.GetEncodedValueIndex();
    if (index >= 0 && static_cast<size_t>(index) < encoded.size()) {
        x = encoded[static_cast<size_t>(index)];
    } else {
        x = categorical ? kNoCategory : NumericValue::GetSysmisValue();
    }
    // Outside the vector a categorical field holds -1, which differs from the -2 tested here, so
    // it is not missing; a continuous one holds system-missing and is.
    return categorical ? x == kMissingCode : x == NumericValue::GetSysmisValue();
}

void ReplaceSplit(ScoreSplitVar*& slot, const ScoreSplitVar* split) {
    if (slot != split) delete slot;
    slot = const_cast<ScoreSplitVar*>(split);
}

} // namespace SplitPredicateEval
} // namespace AkVelmoraScore_820

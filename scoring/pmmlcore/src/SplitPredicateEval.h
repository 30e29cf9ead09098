#ifndef PMMLCORE_SRC_SPLITPREDICATEEVAL_H
#define PMMLCORE_SRC_SPLITPREDICATEEVAL_H

// What simple and set predicates share: finding the split field's value in the case records,
// its encoder code, the missing test and reading the field from an encoded vector.

#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreSplitVar.h"

#include <string>
#include <vector>

namespace AkVelmoraScore_820 {
namespace SplitPredicateEval {

// The code of a missing category in an encoded vector.
constexpr double kMissingCode = -2.0;
// The code of a value that is not a category.
constexpr double kNoCategory = -1.0;

// The split's field, or null when there is no split or the split has no field.
inline const ScoreDictVar* FieldOf(const ScoreSplitVar* split) {
    return split != nullptr ? split->GetSplitVar() : nullptr;
}

// The value of var: from derived when it is given and var is a derived field, else from record
// (derived values may have been put there by the caller). By slot index first, then by name;
// null when there is none.
const ScoreValue* FindValue(const ScoreDictVar& var, const ScoreCaseRecord* record, const ScoreCaseRecord* derived);

// The encoder's code of value as a number (-1 for a value that is not a category); the
// system-missing number without an encoder or a value.
double EncodedValue(const ScoreDictVar& var, const ScoreValue* value);

// Whether a predicate counts value as missing: continuous and ordinal fields by the field's
// missing test; nominal fields with an encoder also when the value is not a category, without
// an encoder when the field does not accept the value.
bool IsMissingForPredicate(const ScoreDictVar& var, const ScoreValue* value, double encoded);

// Reads var's entry of an encoded vector into x (-1 for a categorical, system-missing for a
// continuous field outside the vector) and answers whether it is missing.
bool ReadEncoded(const ScoreDictVar& var, const std::vector<double>& encoded, double& x);

// Stores the split in slot, taking ownership; a split held before is deleted unless it is the
// same one. The interface hands the split over as const; the predicate owns it from then on.
void ReplaceSplit(ScoreSplitVar*& slot, const ScoreSplitVar* split);

} // namespace SplitPredicateEval
} // namespace AkVelmoraScore_820

#endif

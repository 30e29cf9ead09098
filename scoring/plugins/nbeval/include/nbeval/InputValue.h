#ifndef NBEVAL_INPUTVALUE_H
#define NBEVAL_INPUTVALUE_H

// How the naive Bayes and Bayesian network models find an input's value for one record.
// Header-only: both plug-ins compile this one implementation.
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictVar.h"

namespace AkVelmoraScore_820 {
namespace InputValue {

/// The field's value: from the record (by the field's stored index when the record has a name
/// map, else by name) unless the field is derived and the record does not hold derived values;
/// failing that from the derived record (by index, then by name). Null when there is none.
inline const ScoreValue* Find(const ScoreCaseRecord* record, const ScoreCaseRecord* derived,
                              const ScoreDictVar* field, bool derivedGiven) {
    const ScoreValue* value = nullptr;
    if (derivedGiven || !field->IsDerivedVariable()) {
        value = record->HasMap() ? record->Get(field->GetValueIndex()) : record->Get(field->GetName());
    }
    if (value == nullptr && derived != nullptr) {
        if (derived->HasMap()) value = derived->Get(field->GetValueIndex());
        if (value == nullptr) value = derived->Get(field->GetName());
    }
    return value;
}

/// Whether a found value can be encoded: there is one, and a continuous field does not declare
/// it missing.
inline bool Usable(const ScoreDictVar* field, const ScoreValue* value) {
    if (value == nullptr) return false;
    return !(field->GetMLevel() == ScoreDictVar::CONTINUOUS && field->IsMissingValue(value));
}

} // namespace InputValue
} // namespace AkVelmoraScore_820

#endif

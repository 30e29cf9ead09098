#ifndef NBEVAL_MODELHELPERS_H
#define NBEVAL_MODELHELPERS_H

// What the naive Bayes and Bayesian network models share around scoring: their target
// categories, the dictionary of a role, the record indexes and the predicted category.
// Header-only: both plug-ins compile this one implementation.
#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/BaseModel.h"
#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreCaseRecord.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/StringValue.h"
#include "pmmlcore/TransformationDictionary.h"

#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {
namespace ModelHelpers {

/// The values of the field's value list in order (owned by the list); empty without one.
inline std::vector<ScoreValue*> TargetCategoriesOf(const ScoreDictVar* field) {
    std::vector<ScoreValue*> categories;
    if (field == nullptr || field->GetValueLabels() == nullptr) return categories;
    for (const ScoreValueLabel* label : field->GetValueLabels()->GetAllValueLabels()) {
        categories.push_back(label->GetValue());
    }
    return categories;
}

/// A new dictionary owned by the caller: for role 1 a clone of the target under its name (null
/// without a target); otherwise clones of the data-dictionary fields of that role, in
/// dictionary order, null when there is none.
inline ScoreDictionary* VarsOfRole(const BaseModel& model, const ScoreDictVar* target, ScoreModel::VarRole role) {
    if (role == ScoreModel::kRoleTarget) {
        if (target == nullptr) return nullptr;
        auto* dictionary = new BaseDictionary();
        dictionary->AddVar(target->GetName(), target->Clone());
        return dictionary;
    }
    const ScoreDictionary* data = model.GetDictionary();
    if (data == nullptr) return nullptr;
    std::unique_ptr<BaseDictionary> dictionary(new BaseDictionary());
    for (const std::string& name : data->GetVarNames()) {
        if (model.GetVarRole(name) != role) continue;
        std::unique_ptr<ScoreDictVar> clone(data->GetVar(name)->Clone());
        if (dictionary->AddVar(name, clone.get())) clone.release();
    }
    if (dictionary->Size() == 0) return nullptr;
    return dictionary.release();
}

/// Stores, in each named data-dictionary field, its slot in the record; with derivedGiven also
/// every derived field's slot, by its name.
inline void SetUpRecordIndexes(const BaseModel& model, const std::vector<std::string>& names,
                               const ScoreCaseRecord* record, bool derivedGiven) {
    if (ScoreDictionary* data = model.GetDictionary()) {
        for (const std::string& name : names) {
            if (ScoreDictVar* field = data->GetVar(name)) field->SetValueIndex(record->GetIndex(name));
        }
    }
    TransformationDictionary* derived = model.GetTransformationDictionary();
    if (derivedGiven && derived != nullptr) {
        for (const std::string& name : derived->GetVarNames()) {
            if (ScoreDictVar* field = derived->GetVar(name)) field->SetValueIndex(record->GetIndex(name));
        }
    }
}

/// The result passed in when it is of the kind, else (the old one deleted) a new Result of the
/// target stored in place of it.
template <typename Result>
Result* ReuseResult(ScoreResult*& result, int kind, const ScoreDictVar* target) {
    if (result == nullptr || result->GetScoreResultType() != kind) {
        delete result;
        result = new Result(target);
    }
    return static_cast<Result*>(result);
}

/// The derived values of the record when the model needs derived inputs that the caller has not
/// put into the record; null otherwise.
inline const ScoreCaseRecord* DerivedValues(const BaseModel& model, bool needDerived, const ScoreCaseRecord* record,
                                            bool derivedGiven) {
    TransformationDictionary* transforms = model.GetTransformationDictionary();
    if (!needDerived || transforms == nullptr || derivedGiven) return nullptr;
    return transforms->GetValuesForDerivedVars(record, model.GetDictionary());
}

/// The predicted category into the result: a prediction the result holds is updated in place,
/// else a new number (numeric storage) or text is given to it. A null category predicts the
/// missing number or the empty text.
inline void SetPredictedCategory(ScoreResult* result, const ScoreDictVar* target, const ScoreValue* category) {
    const bool numeric = target == nullptr || target->GetVarType() == ScoreDictVar::kNUMERIC_VAR;
    ScoreValue* held = result->GetPrediction();
    if (held != nullptr) {
        if (auto* number = dynamic_cast<NumericValue*>(held)) {
            number->SetDoubleValue(category != nullptr ? category->GetDouble() : NumericValue::GetSysmisValue());
            return;
        }
        if (auto* text = dynamic_cast<StringValue*>(held)) {
            text->SetString(category != nullptr ? category->GetString() : std::string());
            return;
        }
        // A prediction of another kind is left as it is; a new one is not set over it, since
        // the result would not delete the old one.
        return;
    }
    if (numeric) {
        result->SetPrediction(
            new NumericValue(category != nullptr ? category->GetDouble() : NumericValue::GetSysmisValue()));
    } else {
        result->SetPrediction(new StringValue(category != nullptr ? category->GetString() : std::string()));
    }
}

} // namespace ModelHelpers
} // namespace AkVelmoraScore_820

#endif

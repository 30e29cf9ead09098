/*
 * Holds what models have in common: three dictionaries, the version info, the role of each field
 * and the fallback score for missing input. SetVarRole checks a name against the data dictionary
 * and then the derived fields, so the dictionaries have to be set before the roles. Giving a field
 * the target role also records its name. GetTargetVar looks that name up again on each call, and
 * HandleMissingValue takes the target's default value or prior probabilities from the variable
 * found.
 */
#include "pmmlcore/BaseModel.h"

#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreResult.h"
#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/ScoreValueProbabilitySet.h"
#include "pmmlcore/ScoreVersionInfo.h"
#include "pmmlcore/TransformationDictionary.h"

#include "OwnedPointers.h"

namespace AkVelmoraScore_820 {

// Each owned object is copied, not shared, because the destructor of either model deletes its own.
// The target is kept as a name, so in the copy it resolves to the variable of the cloned
// dictionary.
BaseModel::BaseModel(const BaseModel& other)
    : ScoreModel(other),
      fpDataDictionary(CloneOrNull(other.fpDataDictionary)),
      fpTransformDictionary(other.fpTransformDictionary != nullptr
                                ? new TransformationDictionary(*other.fpTransformDictionary)
                                : nullptr),
      fpResultDictionary(CloneOrNull(other.fpResultDictionary)),
      fpVersionInfo(CloneOrNull(other.fpVersionInfo)),
      fRoleMap(other.fRoleMap),
      fMVPolicy(other.fMVPolicy),
      fTargetName(other.fTargetName) {}

BaseModel::~BaseModel() {
    delete fpVersionInfo;
    fRoleMap.clear();
    delete fpDataDictionary;
    delete fpTransformDictionary;
    delete fpResultDictionary;
}

// Null detaches a dictionary without deleting it: a model nested in another (an ensemble
// member, a tree node's model) shares its parent's dictionaries and is given null for them
// before it is deleted, so that only the parent deletes them.
void BaseModel::SetScoreDictionary(ScoreDictionary* dictionary) { ReplaceOrDetach(fpDataDictionary, dictionary); }

void BaseModel::SetTransformationScoreDictionary(TransformationDictionary* dictionary) {
    ReplaceOrDetach(fpTransformDictionary, dictionary);
}

void BaseModel::SetResultScoreDictionary(ScoreDictionary* dictionary) {
    ReplaceOrDetach(fpResultDictionary, dictionary);
}

void BaseModel::SetVersionInfo(ScoreVersionInfo* version) { ReplaceOwned(fpVersionInfo, version); }

bool BaseModel::SetVarRole(const ScoreDictVar* var, VarRole role) {
    if (var == nullptr) return false;
    return SetVarRole(var->GetName(), role);
}

bool BaseModel::SetVarRole(const std::string& name, VarRole role) {
    if (name.empty() || fpDataDictionary == nullptr) return false;
    // A name the data dictionary lacks must be a derived field; a model without derived fields
    // takes any name.
    if (fpDataDictionary->GetVar(name) == nullptr && fpTransformDictionary != nullptr &&
        fpTransformDictionary->GetVar(name) == nullptr) {
        return false;
    }
    if (role == kRoleTarget) fTargetName = name;
    fRoleMap[name] = role;
    return true;
}

ScoreModel::VarRole BaseModel::GetVarRole(const ScoreDictVar* var) const {
    if (var == nullptr) return kRoleAbsent;
    return GetVarRole(var->GetName());
}

ScoreModel::VarRole BaseModel::GetVarRole(const std::string& name) const {
    if (name.empty()) return kRoleAbsent;
    const auto found = fRoleMap.find(name);
    return found != fRoleMap.end() ? found->second : kRoleAbsent;
}

// Only the data dictionary is searched, so a target that is a derived field gives null here.
ScoreDictVar* BaseModel::GetTargetVar() const {
    if (fpDataDictionary == nullptr || fTargetName.empty()) return nullptr;
    return fpDataDictionary->GetVar(fTargetName);
}

// Scores a case without usable input. A continuous target predicts its default value; a target of
// another level predicts its most probable prior value. With priors 0.2, 0.5 and 0.5 the second
// value is predicted with confidence 0.5. A null result has nothing to fill and gets a default
// status.
AkScore::AkStatus BaseModel::HandleMissingValue(ScoreResult* result) const {
    if (result == nullptr) return AkScore::AkStatus();
    const ScoreDictVar* target = GetTargetVar();
    if (target == nullptr) return ScoreStatus::Error(ScoreStatus::kNoMissingValueFallback);

    if (target->GetMLevel() == ScoreDictVar::CONTINUOUS) {
        ScoreValue* defaultValue = target->GetDefValue();
        if (defaultValue == nullptr) return ScoreStatus::Error(ScoreStatus::kNoMissingValueFallback);
        result->SetPrediction(defaultValue);
        return AkScore::AkStatus();
    }

    const ScoreValueProbabilitySet* priors = target->GetValueProbabilities();
    if (priors == nullptr) {
        // This path sets the prediction to null before it reports the error; the two error returns
        // above leave the result as they found it.
        result->SetPrediction(nullptr);
        return ScoreStatus::Error(ScoreStatus::kNoMissingValueFallback);
    }
    // Only a result with the classification interface takes pairs, whatever its kind code says.
    ScoreClsResult* pairs = nullptr;
    // The pointer stays null when only a prediction is wanted, when the result kind takes no pairs
    // or when the cast fails, so the loop tests it before each use.
    if (!GetPredictionOnly() && IsValuePercentKind(result->GetScoreResultType())) {
        pairs = dynamic_cast<ScoreClsResult*>(result);
    }
    ScoreValue* best = nullptr;
    double bestProbability = 0.0;
    for (const ScoreValueProbability* prior : priors->GetAllValueProbabilities()) {
        const double p = prior->GetProbability();
        if (p > bestProbability) {  // strictly: ties keep the earlier, 0 and NaN never win
            best = prior->GetValue();
            bestProbability = p;
        }
        if (pairs != nullptr) pairs->AddValuePercent(prior->GetValue(), p);
    }
    // When no prior is above 0, prediction and confidence are left as they were, and the status is
    // the same as after a prediction.
    if (best != nullptr) {
        result->SetPrediction(best);
        result->SetConfidence(bestProbability);
    }
    return AkScore::AkStatus();
}

} // namespace AkVelmoraScore_820

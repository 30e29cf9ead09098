/*
 * Owns the members of an ensemble together with the scratch values of its scoring, and frees them
 * in an order that respects their pointers into one another. SetTargetVar stores the target and
 * derives from its labels the category list that classification scoring indexes by position.
 * GetModelType turns the function name into a code, from which CreateMiningScoreResult picks the
 * class of result. GetVarsOfRole hands out clones, while predictors and categories are held as
 * plain pointers that this destructor does not delete.
 */
#include "ensembleeval/MiningModel.h"

#include "ensembleeval/MiningModelResults.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/PMMLModelTags.h"
#include "pmmlcore/ScoreDictVar.h"
#include "pmmlcore/ScoreDictionary.h"
#include "pmmlcore/ScorePredicate.h"
#include "pmmlcore/ScoreValue.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/StringValue.h"

#include <ostream>
#include <typeinfo>

namespace AkVelmoraScore_820 {

MiningModel::~MiningModel() {
    // Member results may point into their members: they go first.
    delete fpMemberResult;
    delete fpAnswerSource;
    for (ScoreResult* result : fvChainResults) delete result;
    for (ScoreModel* member : fBaseModels) {
        if (member == nullptr) continue;
        // The members share this model's dictionaries, which BaseModel deletes.
        member->SetScoreDictionary(nullptr);
        // Both dictionaries are detached before the member is deleted, so that a member cannot
        // free what its siblings and this model still use.
        member->SetTransformationScoreDictionary(nullptr);
        delete member;
    }
    // These are the clones that CollectPrediction keeps from one record to the next.
    for (ScoreValue* copy : fMemberPredictions) delete copy;
    // Segment models hold dictionaries of their own.
    for (ScoreModel* member : fvSegmentModels) delete member;
    for (ScorePredicate* predicate : fvSegmentPredicates) delete predicate;
    for (const std::vector<SegmentOutput>& outputs : fvSegmentOutputs) {
        for (const SegmentOutput& output : outputs) delete output.category;
    }
}

// The dictionary returned is new and belongs to the caller; null means that no variable has the
// role, so an empty dictionary is never returned.
ScoreDictionary* MiningModel::GetVarsOfRole(VarRole role) const {
    if (role == kRoleTarget) {
        if (fTargetVar == nullptr) return nullptr;
        auto* vars = new BaseDictionary();
        vars->AddVar(fTargetVar->GetName(), fTargetVar->Clone());
        return vars;
    }
    const ScoreDictionary* data = GetDictionary();
    if (data == nullptr) return nullptr;
    auto* vars = new BaseDictionary();
    for (const std::string& name : data->GetVarNames()) {
        const ScoreDictVar* var = data->GetVar(name);
        if (var != nullptr && GetVarRole(name) == role) vars->AddVar(name, var->Clone());
    }
    if (vars->Size() == 0) {
        delete vars;
        return nullptr;
    }
    return vars;
}

// An unknown function gives 0, which RuleAllowed lets through and GetOldEnsembleScore later
// answers with an error.
int MiningModel::GetModelType() const {
    if (fModelTypeStr == PMMLModelTags::XML_VAL_MINING_CLASSIFICATION) return kTypeClassification;
    if (fModelTypeStr == PMMLModelTags::XML_VAL_MINING_REGRESSION) return kTypeRegression;
    return 0;
}

void MiningModel::AddPredictorVar(const std::string& name, const ScoreDictVar* var) {
    fPredictorNames.push_back(name);
    fPredictorVars.push_back(var);
}

// A null target, or one without labels, is stored but leaves the category lists as they were.
void MiningModel::SetTargetVar(const ScoreDictVar* var) {
    fTargetVar = var;
    const ScoreValueLabelSet* labels = var != nullptr ? var->GetValueLabels() : nullptr;
    if (labels == nullptr) return;
    fCategories.clear();
    fvCategoryTexts.clear();
    for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
        if (label == nullptr) continue;
        ScoreValue* category = label->GetValue();
        fCategories.push_back(category);
        // The exact type check is what makes the static_cast valid. Any other category gets a null
        // text, so both lists keep the same length and index.
        const bool text = category != nullptr && typeid(*category) == typeid(StringValue);
        fvCategoryTexts.push_back(text ? &static_cast<const StringValue*>(category)->Text() : nullptr);
    }
}

// Anything that is not regression gets a classification result, an unknown function included.
ScoreResult* MiningModel::CreateMiningScoreResult() const {
    if (GetModelType() == kTypeRegression) return new MiningRegResult(fTargetVar);
    return new MiningClsResult(fTargetVar);
}

void MiningModel::Display(std::ostream& out) const {
    out << "\nBegin Display of MiningModel." << std::endl;
    out << "Input variable names: ";
    for (const std::string& name : fPredictorNames) out << name << " ";
    out << "Target variable: \n";
    if (fTargetVar != nullptr) fTargetVar->Display(out);
    out << "Target categories: ";
    for (const ScoreValue* category : fCategories) {
        if (category != nullptr) out << category->GetString() << "  ";
    }
    out << "\nPredictor variables and their stats:\n";
    for (const ScoreDictVar* var : fPredictorVars) {
        if (var != nullptr) var->Display(out);
    }
    out << "End of MiningModel display." << std::endl;
}

} // namespace AkVelmoraScore_820

#include "clustereval/ClusteringModel.h"

#include "pmmlcore/BaseDictionary.h"
#include "pmmlcore/ScoreValueLabel.h"
#include "pmmlcore/ScoreValueLabelSet.h"
#include "pmmlcore/TransformationDictionary.h"

namespace AkVelmoraScore_820 {

void ClusteringModel::SetMissingValuePolicy(MVPolicy policy) {
    BaseModel::SetMissingValuePolicy(policy == kMVPolicyMissing ? kMVPolicyMissing : kMVPolicyEncodingReplaces);
}

ScoreDictionary* ClusteringModel::GetVarsOfRole(VarRole role) const {
    const ScoreDictionary* data = GetDictionary();
    if (data == nullptr) return nullptr;
    auto* chosen = new BaseDictionary();
    for (const ScoreDictVar* var : data->GetScoreDictVars()) {
        if (var == nullptr || GetVarRole(var) != role) continue;
        chosen->AddVar(var->GetName(), var->Clone());
    }
    if (chosen->Size() == 0) {
        delete chosen;
        return nullptr;
    }
    return chosen;
}

void ClusteringModel::SetFieldNames(const std::vector<std::string>& names) {
    fvFieldNames = names;
    AdvanceSetupRevision();
}

void ClusteringModel::SetNormInfo(const std::vector<std::vector<double>>& slopes,
                                  const std::vector<std::vector<double>>& intercepts,
                                  const std::vector<std::vector<double>>& breakPoints,
                                  const OutlierMethods& outlierMethods) {
    fvNormSlopes = slopes;
    fvNormIntercepts = intercepts;
    fvNormBreakPoints = breakPoints;
    fvNormOutlierMethods = outlierMethods;
    AdvanceSetupRevision();
}

void ClusteringModel::SetEncodingMap(const EncodingMap& encodingMap) {
    fEncodingMap = encodingMap;
    AdvanceSetupRevision();
}

void ClusteringModel::SetStringVarCategories(const StringCategories& stringCategories) {
    fStringCategories = stringCategories;
    AdvanceSetupRevision();
}

void ClusteringModel::AddPredictor(ScoreDictVar* var) { fvPredictors.push_back(var); }

void ClusteringModel::SetTargetVar(const ScoreDictVar* var) {
    fpTargetVar = var;
    fvTargetCategoryNames.clear();
    const ScoreValueLabelSet* labels = var != nullptr ? var->GetValueLabels() : nullptr;
    if (labels != nullptr) {
        for (const ScoreValueLabel* label : labels->GetAllValueLabels()) {
            fvTargetCategoryNames.push_back(label != nullptr ? label->GetLabel() : std::string());
        }
    }
    fLongestTargetCategoryName.clear();
    for (const std::string& name : fvTargetCategoryNames) {
        if (name.size() > fLongestTargetCategoryName.size()) fLongestTargetCategoryName = name;
    }
    AdvanceSetupRevision();
}

void ClusteringModel::SetMissingValueWeights(const std::vector<double>& weights) {
    fvMissingValueWeights = weights;
    AdvanceSetupRevision();
}

const ScoreDictVar* ClusteringModel::FindFieldVar(const std::string& name) const {
    const ScoreDictionary* data = GetDictionary();
    const ScoreDictVar* var = data != nullptr ? data->GetVar(name) : nullptr;
    if (var == nullptr && GetTransformationDictionary() != nullptr) var = GetTransformationDictionary()->GetVar(name);
    return var;
}

} // namespace AkVelmoraScore_820

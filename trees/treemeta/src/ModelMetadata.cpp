#include "treemeta/ModelMetadata.h"

#include "treecommon/SystemMissing.h"

namespace mdt_800 {

ModelMetadata::ModelMetadata(const Variable& target) : fTarget(target) {}

ModelMetadata::ModelMetadata(const ModelMetadata& other)
    : fvPredictors(other.fvPredictors), fTarget(other.fTarget),
      fpFreqWeight(other.fpFreqWeight != nullptr ? std::make_unique<Variable>(*other.fpFreqWeight) : nullptr),
      fpCaseWeight(other.fpCaseWeight != nullptr ? std::make_unique<Variable>(*other.fpCaseWeight) : nullptr) {}

ModelMetadata& ModelMetadata::operator=(const ModelMetadata& other) {
    if (this != &other) {
        ModelMetadata copy(other);
        fvPredictors.swap(copy.fvPredictors);
        fTarget = copy.fTarget;
        fpFreqWeight.swap(copy.fpFreqWeight);
        fpCaseWeight.swap(copy.fpCaseWeight);
    }
    return *this;
}

ModelMetadata::~ModelMetadata() = default;

std::unique_ptr<Variable> ModelMetadata::WeightCopy(const Variable* weight) const {
    if (weight == nullptr || weight->GetName() == fTarget.GetName()) return nullptr;
    return std::make_unique<Variable>(*weight);
}

void ModelMetadata::AddPredictor(const Variable& predictor) {
    if (predictor.GetName() != fTarget.GetName()) fvPredictors.push_back(predictor);
}

void ModelMetadata::SetFreqWeight(const Variable& weight) {
    if (std::unique_ptr<Variable> copy = WeightCopy(&weight)) fpFreqWeight = std::move(copy);
}

void ModelMetadata::SetCaseWeight(const Variable& weight) {
    if (std::unique_ptr<Variable> copy = WeightCopy(&weight)) fpCaseWeight = std::move(copy);
}

void ModelMetadata::Set(const Variable* freqWeight, const Variable* caseWeight) {
    std::unique_ptr<Variable> freq = WeightCopy(freqWeight);
    std::unique_ptr<Variable> cases = WeightCopy(caseWeight);
    fpFreqWeight = std::move(freq);
    fpCaseWeight = std::move(cases);
}

void ModelMetadata::SetupVariableSettings(tree_800::VariableSettings* settings, const Variable& variable) const {
    if (settings == nullptr) return;
    const Encoder* encoder = variable.GetEncoding();
    settings->SetMissingValueCode(encoder != nullptr ? encoder->EncodeMissingValues() : systemMissingValue());
    settings->SetMeasureLevel(variable.GetMeasurementLevel());
}

void ModelMetadata::Populate(tree_800::CoreSettings* core) const {
    if (core == nullptr) return;
    SetupVariableSettings(core->GetTargetSettings(), fTarget);
    for (const Variable& predictor : fvPredictors) SetupVariableSettings(core->AddPredictorSettings(), predictor);
    if (fpFreqWeight != nullptr) core->SetFreqWeightFlag(true);
    if (fpCaseWeight != nullptr) core->SetCaseWeightFlag(true);
}

const AkTree_800::AkVersionImp& ModelMetadata::GetVersion() const {
    static const AkTree_800::AkVersionImp kVersion(0, 9, 0, 411, "Thu Jun 11 22:22:27 2015");
    return kVersion;
}

} // namespace mdt_800

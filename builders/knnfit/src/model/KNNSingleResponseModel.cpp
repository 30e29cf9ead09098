/*
 * Ties one target to its own neighbour search, feature list, weights and K, and to the summary
 * that predicts from the neighbours found. The constructor takes features and K from the settings;
 * BuildModel then prepares the search, after which FindNN supplies neighbours and Predict turns
 * them into values. A model without a target has a search but no summary.
 */
#include "knnfit/model/KNNSingleResponseModel.h"

#include "knnfit/data/KNNDataPreparation.h"
#include "knnfit/model/KNNPredictionSummary.h"
#include "knnfit/settings/KNNSettings.h"

#include "statbase/core/AkDisplay.h"

namespace KNN_800 {

using AkCommon_820::AkStatus;

namespace {
// Every feature counts fully until selection or weighting says otherwise.
constexpr double kUnitWeight = 1.0;
} // namespace

KNNSingleResponseModel::KNNSingleResponseModel(const KNNDataPreparation& preparation, int targetField, bool continuous)
    : fpSettings(&preparation.GetSettings()),
      fpDictionary(&preparation.GetVarList()),
      fpPreparation(&preparation),
      fpSearch(IKNNNearestNeighbor::CreateNearestNeighbor(true, preparation)),
      fpSummary(nullptr),
      fK(preparation.GetSettings().GetSingleK()),
      fvFeatures(preparation.GetSettings().GetFeaList()),
      fTargetField(targetField),
      fContinuous(continuous) {
    // Features and weights are paired by position, so both lists are replaced together when the
    // settings specify features; otherwise each weight is 1.
    fvWeights.assign(fvFeatures.size(), kUnitWeight);
    if (!fpSettings->GetSpecifiedFeature().empty()) {
        fvFeatures = fpSettings->GetSpecifiedFeature();
        fvWeights = fpSettings->GetSpecifiedFeatureWeight();
    }
    // A negative field means no target, and fpSummary stays null; Predict and the destructor both
    // cope with that.
    if (targetField >= 0) {
        const std::vector<int>* counts =
            preparation.GetVariables()[static_cast<size_t>(targetField)]->GetTrainingCombinOfCat();
        fpSummary = KNNPredictionSummary::CreatePredictionSummary(continuous, fpSettings->GetComputePredValFunc(),
                                                                  targetField, fpSettings->GetTotalVarNum(), counts,
                                                                  preparation.GetTrainingDataSetIndex());
    }
}

KNNSingleResponseModel::~KNNSingleResponseModel() {
    delete fpSearch;
    delete fpSummary;
}

AkStatus KNNSingleResponseModel::BuildModel() {
    fpSearch->Clear();
    fStatus = fpSearch->Optimize(fvFeatures, -1, &fvWeights);
    return fStatus;
}

// Prepares the search for a trial feature list and fold group with no weights passed, and leaves
// fvFeatures and fvWeights unchanged. The overload without arguments builds from those stored
// lists.
AkStatus KNNSingleResponseModel::BuildModel(const std::vector<int>& features, int vfoldGroup) {
    fpSearch->Clear();
    fStatus = fpSearch->Optimize(features, vfoldGroup, nullptr);
    return fStatus;
}

KNNMinKValues* KNNSingleResponseModel::FindNN(const double* values, int k, bool ownCase) {
    return fpSearch->FindNN(values, k, ownCase);
}

const std::vector<double>* KNNSingleResponseModel::Predict(const double* values, KNNMinKValues& neighbours) {
    // KNNModel::FillResult takes null to mean that there is no prediction block.
    if (fpSummary == nullptr) return nullptr;
    return fpSummary->PredictForEachK(values, neighbours);
}

const std::vector<const double*>& KNNSingleResponseModel::GetTrainingDataSetIndex() const {
    return fpPreparation->GetTrainingDataSetIndex();
}

void KNNSingleResponseModel::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "KNNSingleResponseModel display start");
    fpSearch->Display();
    DisplayI("Number of K", fK);
    DisplayDV("Weight of variables", fvWeights, false);
    DisplayDV("Importance of variables", fvImportance, false);
    DisplayB("indicator to the continuous response", fContinuous);
    DisplayI("response index", fTargetField);
    DisplayI("number of K", fK);
    DisplayText(1, "KNNSingleResponseModel display end");
}

} // namespace KNN_800

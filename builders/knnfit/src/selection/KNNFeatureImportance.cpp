/*
 * Rates each feature by the error a model makes without it. PredictFeature leaves out one feature,
 * rebuilds the model and has the factory predict the training rows; SaveResult appends the error
 * to the list of each response concerned. Once all features are done, SetModelImportance turns the
 * lists into shares and hands them to the models.
 */
#include "knnfit/selection/KNNFeatureImportance.h"

#include "knnfit/common/KNNStatus.h"
#include "knnfit/model/KNNPredictionFactory.h"
#include "knnfit/model/KNNSingleResponseModel.h"
#include "knnfit/settings/KNNSettings.h"

namespace KNN_800 {

using AkCommon_820::AkStatus;

KNNFeatureImportance::KNNFeatureImportance(const KNNSettings& settings, std::vector<KNNSingleResponseModel*>& models,
                                           KNNCancelInfo& cancel)
    : fpSettings(&settings),
      fpModels(&models),
      fpFactory(nullptr),
      fK(0),
      fvImportance(models.size()),
      fpCancel(&cancel) {
    CreateFactory();
}

KNNFeatureImportance::~KNNFeatureImportance() { delete fpFactory; }

// Models without a summary are passed over. If none has one, fpFactory stays null and fStatus
// holds the error, which makes ComputeImportance return before it uses the factory.
void KNNFeatureImportance::CreateFactory() {
    std::vector<KNNPredictionSummary*> summaries;
    for (KNNSingleResponseModel* model : *fpModels)
        if (model->GetPredictSummary() != nullptr) summaries.push_back(model->GetPredictSummary());
    if (summaries.empty()) {
        fStatus = KNNStatus::Error(KNNStatus::kNoPredictionSummary);
        return;
    }
    fpFactory = new KNNPredictionFactory(summaries, *fpCancel, false);
}

// SaveResult appends, so the lists must be emptied before importance is computed again on the same
// object.
void KNNFeatureImportance::Clear() {
    for (std::vector<double>& list : fvImportance) list.clear();
}

AkStatus KNNFeatureImportance::ComputeImportance() {
    if (!fStatus.IsOK()) return fStatus;
    AkStatus result;
    // After feature selection each model has its own features and k and needs its own pass, with
    // the factory narrowed to its summary. Otherwise one pass through the first model, with its k,
    // yields the errors of all responses.
    if (fpSettings->IsFeaSelection()) {
        for (size_t i = 0; i < fpModels->size() && result.IsOK(); ++i) {
            KNNSingleResponseModel* model = (*fpModels)[i];
            fpFactory->SetPredictionSummary({model->GetPredictSummary()});
            result = DoCompute(model, model->GetFeatureList(), model->GetNumberOfK(), i, 1);
        }
    } else {
        KNNSingleResponseModel* first = (*fpModels)[0];
        result = DoCompute(first, fpSettings->GetFeaList(), first->GetNumberOfK(), 0, fpModels->size());
    }
    if (result.IsOK()) SetModelImportance();
    fStatus = result;
    return result;
}

AkStatus KNNFeatureImportance::DoCompute(KNNSingleResponseModel* model, const std::vector<int>& features, int k,
                                         size_t firstResponse, size_t responses) {
    fK = k;
    AkStatus result;
    // The single 0 stored here becomes an importance of 1 in SetModelImportance.
    if (features.size() == 1) {
        // Without its only feature a model has nothing to lose: no tree is built.
        SaveResult(std::vector<double>(responses, 0.0), firstResponse);
        return result;
    }
    std::vector<double> errors;
    // Errors are appended in this order, so entry j of an importance list belongs to features[j].
    for (size_t j = 0; j < features.size(); ++j) {
        result = PredictFeature(features, j, model, errors);
        if (!result.IsOK()) break;
        SaveResult(errors, firstResponse);
    }
    return result;
}

AkStatus KNNFeatureImportance::PredictFeature(const std::vector<int>& features, size_t leftOut,
                                              KNNSingleResponseModel* model, std::vector<double>& errors) {
    // Works on a copy, since the caller still walks through the full list. The -1 means that no
    // fold is held out.
    fvReduced.assign(features.begin(), features.end());
    fvReduced.erase(fvReduced.begin() + static_cast<long>(leftOut));
    AkStatus result = model->BuildModel(fvReduced, -1);
    if (!result.IsOK()) return result;
    result = fpFactory->Summary(model, model->GetTrainingDataSetIndex(), -1, fK);
    if (result.IsOK()) errors = fpFactory->GetPredError();
    return result;
}

// Entry s of errors goes to response firstResponse + s; entries beyond the last response are
// ignored.
void KNNFeatureImportance::SaveResult(const std::vector<double>& errors, size_t firstResponse) {
    // In a per-response pass the factory holds one summary; in the shared pass one per model.
    for (size_t s = 0; s < errors.size() && firstResponse + s < fvImportance.size(); ++s)
        fvImportance[firstResponse + s].push_back(errors[s]);
}

// Adds 1/m to each error and divides by the sum, so the shares add up to 1 and equal errors, even
// all 0, give equal shares. Errors 0.5 and 0.3 become 1.0 and 0.8, then about 0.56 and 0.44. An
// empty list is passed on as it is.
void KNNFeatureImportance::SetModelImportance() {
    for (size_t i = 0; i < fpModels->size(); ++i) {
        std::vector<double>& list = fvImportance[i];
        const double m = static_cast<double>(list.size());
        if (!list.empty()) {
            double sum = 0.0;
            for (double& v : list) {
                v += 1.0 / m;
                sum += v;
            }
            for (double& v : list) v /= sum;
        }
        (*fpModels)[i]->SetFeatureImportance(list);
    }
}

} // namespace KNN_800

/*
 * Chooses the number of neighbours for each model by cross-validation over the folds. For each
 * fold SelectK builds the first model without that fold, lets the factory predict for all models,
 * and adds the fold's share to fvErrors. The k with the smallest average error is then stored in
 * each model.
 */
#include "knnfit/selection/KNNAutoKSelection.h"

#include "knnfit/common/KNNStatus.h"
#include "knnfit/data/KNNDataPreparation.h"
#include "knnfit/model/KNNPredictionFactory.h"
#include "knnfit/model/KNNSingleResponseModel.h"
#include "knnfit/settings/KNNSettings.h"

namespace KNN_800 {

using AkCommon_820::AkStatus;

KNNAutoKSelection::KNNAutoKSelection(std::vector<KNNSingleResponseModel*>& models, const KNNSettings& settings,
                                     KNNCancelInfo& cancel)
    : fpModels(&models),
      fpFactory(nullptr),
      fpSettings(&settings),
      fpCancel(&cancel),
      fMaxK(settings.GetMaxK()),
      fMinK(settings.GetMinK()) {
    IniPredResult();
}

KNNAutoKSelection::~KNNAutoKSelection() { delete fpFactory; }

// One list per model with an entry for each k: for k from 3 to 5 there are three entries, and
// index 0 means k = 3.
void KNNAutoKSelection::IniPredResult() {
    fvErrors.assign(fpModels->size(), std::vector<double>(static_cast<size_t>(fMaxK - fMinK + 1), 0.0));
}

void KNNAutoKSelection::CreateKSeleFactory() {
    // Summaries follow the order of the models, so error row r of the factory belongs to model r.
    std::vector<KNNPredictionSummary*> summaries;
    for (KNNSingleResponseModel* model : *fpModels) summaries.push_back(model->GetPredictSummary());
    delete fpFactory;
    fpFactory = new KNNKSelePredictionFactory(summaries, fMinK, fMaxK, *fpCancel);
}

AkStatus KNNAutoKSelection::SelectK() {
    AkStatus result;
    CreateKSeleFactory();
    const std::vector<int>& features = fpSettings->GetFeaList();
    const int folds = fpSettings->GetVFoldValue();
    KNNSingleResponseModel* first = (*fpModels)[0];
    const KNNDataPreparation& preparation = first->GetDataPreparation();
    const std::vector<const double*>& rows = first->GetTrainingDataSetIndex();
    const int foldField = fpSettings->GetVFoldVariable();
    // The row count of each fold is needed for the error rates below. With no folds it stays null
    // and the loop that reads it does not run.
    const std::vector<int>* foldCounts =
        folds > 0 ? preparation.GetVariables()[static_cast<size_t>(foldField)]->GetTrainingCombinOfCat() : nullptr;
    for (int fold = 0; fold < folds && result.IsOK(); ++fold) {
        // One build serves all models, because they share the same features and rows.
        result = first->BuildModel(features, fold);
        if (!result.IsOK()) break;
        result = fpFactory->Summary(first, rows, fold, fMaxK);
        if (!result.IsOK()) {
            // The overflow is renamed so that the caller sees it came from choosing k.
            if (result.GetErrorCode() == KNNStatus::kPredictionErrorOverflow)
                result = KNNStatus::Error(KNNStatus::kKSelectionErrorOverflow);
            break;
        }
        const std::vector<std::vector<double>>& foldErrors = fpFactory->GetpredSummaryError();
        const double foldCount = static_cast<double>((*foldCounts)[static_cast<size_t>(fold)]);
        for (size_t r = 0; r < fpModels->size(); ++r) {
            const bool continuous = (*fpModels)[r]->IsContinuous();
            for (size_t j = 0; j < fvErrors[r].size(); ++j) {
                const double e = foldErrors[r][j];
                // For a categorical response e counts as the number of rows predicted correctly: 8
                // of 10 gives an error of 0.2, and with 5 folds adds 0.04.
                fvErrors[r][j] += (continuous ? e : 1.0 - e / foldCount) / folds;
            }
        }
    }
    if (result.IsOK()) {
        fvChosenK.assign(fpModels->size(), fMinK);
        for (size_t r = 0; r < fpModels->size(); ++r) {
            size_t best = 0;
            // Only a strictly smaller error wins, so the smallest k is taken among equals.
            for (size_t j = 1; j < fvErrors[r].size(); ++j)
                if (fvErrors[r][j] < fvErrors[r][best]) best = j;
            fvChosenK[r] = fMinK + static_cast<int>(best);
            (*fpModels)[r]->SetNumberOfK(fvChosenK[r]);
        }
    }
    return result;
}

} // namespace KNN_800

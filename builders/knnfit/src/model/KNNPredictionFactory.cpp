/*
 * Runs training rows through a neighbour search and turns the neighbours into prediction errors.
 * Summary is the driver: it clears the accumulators, finds the neighbours of a row, and passes
 * them to DoPrediction and, if wanted, DoSave; GetPredError then converts the sums to final
 * errors. KNNKSelePredictionFactory replaces the clearing and prediction steps to score a range of
 * K values from one search per row.
 */
#include "knnfit/model/KNNPredictionFactory.h"

#include "knnfit/common/KNNStatus.h"
#include "knnfit/model/KNNPredictionSummary.h"
#include "knnfit/model/KNNSingleResponseModel.h"
#include "knnfit/settings/KNNSettings.h"

#include <algorithm>

namespace KNN_800 {

using AkCommon_820::AkStatus;

// A single null summary turns prediction off for the whole object, as happens for a model without
// a target; the neighbour pass and the saving still work.
KNNPredictionFactory::KNNPredictionFactory(const std::vector<KNNPredictionSummary*>& summaries, KNNCancelInfo& cancel,
                                           bool saves)
    : fvSummaries(summaries),
      fvErrors(summaries.size(), 0.0),
      fPredicts(std::find(summaries.begin(), summaries.end(), nullptr) == summaries.end()),
      fSaves(saves),
      fpCancel(&cancel) {}

// Null entries are skipped, so positions match the summaries only if none is null.
std::vector<double> KNNPredictionFactory::GetPredError() {
    std::vector<double> errors;
    for (size_t s = 0; s < fvSummaries.size(); ++s)
        if (fvSummaries[s] != nullptr) errors.push_back(fvSummaries[s]->GetFinalError(fvErrors[s]));
    return errors;
}

AkStatus KNNPredictionFactory::DoPrediction(KNNMinKValues& neighbours, const double* row) {
    AkStatus result;
    for (size_t s = 0; s < fvSummaries.size() && result.IsOK(); ++s) {
        const std::vector<double>* prediction = fvSummaries[s]->Predict(row, neighbours);
        result = fvSummaries[s]->AccumulateError(row, *prediction, fvErrors[s]);
    }
    return result;
}

void KNNPredictionFactory::ClearPredSummary() {
    if (!fPredicts) return;
    for (KNNPredictionSummary* summary : fvSummaries) summary->Clear();
    std::fill(fvErrors.begin(), fvErrors.end(), 0.0);
}

// fvErrors keeps its constructed size, so the new list must not be longer than the first one and
// must hold no null.
void KNNPredictionFactory::SetPredictionSummary(const std::vector<KNNPredictionSummary*>& summaries) {
    if (fPredicts) fvSummaries = summaries;
}

AkStatus KNNPredictionFactory::Summary(KNNSingleResponseModel* model, const std::vector<const double*>& rows,
                                       int vfoldGroup, int k) {
    AkStatus result;
    IKNNNearestNeighbor* search = model->GetNearestNeighbor();
    const int foldField = model->GetSettings().GetVFoldVariable();
    ClearPredSummary();
    const bool oneGroup = vfoldGroup != -1 && foldField != -1;
    for (const double* row : rows) {
        if (fpCancel->IsCancel()) {
            result = KNNStatus::Error(KNNStatus::kCancelled);
            break;
        }
        if (oneGroup && row[foldField] != static_cast<double>(vfoldGroup)) continue;
        KNNMinKValues* neighbours = search->FindNN(row, k, false);
        // A row without neighbours records the error but does not end the pass: later rows are
        // still searched, though no longer predicted or saved.
        if (neighbours->GetActiveNum() == 0) {
            result = KNNStatus::Error(KNNStatus::kNoNeighbour);
            continue;
        }
        if (!result.IsOK()) continue;
        if (fPredicts) {
            result = DoPrediction(*neighbours, row);
            if (!result.IsOK()) break;
        }
        if (fSaves) DoSave(*neighbours, row);
    }
    fStatus = result;
    return result;
}

KNNKSelePredictionFactory::KNNKSelePredictionFactory(const std::vector<KNNPredictionSummary*>& summaries, int minK,
                                                     int maxK, KNNCancelInfo& cancel)
    : KNNPredictionFactory(summaries, cancel, false),
      fvErrorsByK(summaries.size(), std::vector<double>(static_cast<size_t>(std::max(maxK - minK + 1, 0)), 0.0)),
      fMaxK(maxK),
      fMinK(minK) {}

AkStatus KNNKSelePredictionFactory::DoPrediction(KNNMinKValues& neighbours, const double* row) {
    AkStatus result;
    // The search may have found fewer rows than a K of the range (a fold left out of a small
    // training set): the active count never goes beyond the rows found, so no K reads nodes
    // left over from an earlier search.
    const int found = neighbours.GetActiveNum();
    for (size_t s = 0; s < fvSummaries.size() && result.IsOK(); ++s) {
        std::vector<double>& errors = fvErrorsByK[s];
        for (int j = 0; j <= fMaxK - fMinK; ++j) {
            // Relies on the nodes being in order of nearness, so that a prefix is the answer for a
            // smaller K. With a range of 3 to 5 and 4 rows found, the counts used are 3, 4 and 4.
            neighbours.SetActiveNum(std::min(fMinK + j, found));
            const std::vector<double>* prediction = fvSummaries[s]->Predict(row, neighbours);
            result = fvSummaries[s]->AccumulateError(row, *prediction, errors[static_cast<size_t>(j)]);
            if (!result.IsOK()) break;
        }
    }
    neighbours.SetActiveNum(found);
    return result;
}

// The summaries are left alone because Predict, unlike PredictForEachK, records no classified
// pairs; the error sums are the state to reset.
void KNNKSelePredictionFactory::ClearPredSummary() {
    for (std::vector<double>& errors : fvErrorsByK) std::fill(errors.begin(), errors.end(), 0.0);
}

} // namespace KNN_800

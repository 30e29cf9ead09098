#ifndef KNNFIT_KNNPREDICTIONFACTORY_H
#define KNNFIT_KNNPREDICTIONFACTORY_H

#include "knnfit/common/KNNCancelInfo.h"
#include "knnfit/search/KNNMinKValues.h"

#include "statbase/core/AkStatus.h"

#include <vector>

namespace KNN_800 {

class KNNPredictionSummary;
class KNNSingleResponseModel;

/// A prediction pass: predicts every training row (or every row of one V-fold group) from its
/// nearest other training rows and accumulates each summary's error.
class KNNPredictionFactory {
public:
    /// Over borrowed summaries (it predicts only when none is null), the build's cancel state
    /// and whether DoSave is called for every predicted row.
    KNNPredictionFactory(const std::vector<KNNPredictionSummary*>& summaries, KNNCancelInfo& cancel, bool saves);
    virtual ~KNNPredictionFactory() = default;
    KNNPredictionFactory(const KNNPredictionFactory&) = delete;
    KNNPredictionFactory& operator=(const KNNPredictionFactory&) = delete;

    /// The final error of every summary, in order.
    virtual std::vector<double> GetPredError();
    virtual AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    virtual void Display() const {}
    /// Predicts the row from the neighbours with every summary and accumulates the errors;
    /// stops at the first non-OK status (200059).
    virtual AkCommon_820::AkStatus DoPrediction(KNNMinKValues& neighbours, const double* row);
    /// Zeroes every summary's confusion matrix and every accumulated error.
    virtual void ClearPredSummary();
    /// Records a predicted row; nothing here.
    virtual void DoSave(KNNMinKValues&, const double*) {}

    /// One pass over the rows with the model's tree, k neighbours each, the own case left out;
    /// only the rows of the V-fold group when both it and the settings' V-fold field are set.
    /// Errors 1 (cancelled; the errors cover the rows so far), 200064 (a row without neighbour;
    /// nothing more is predicted), the summaries' 200059.
    AkCommon_820::AkStatus Summary(KNNSingleResponseModel* model, const std::vector<const double*>& rows,
                                   int vfoldGroup, int k);
    /// Replaces the summaries when the factory predicts; the accumulated errors keep their number.
    void SetPredictionSummary(const std::vector<KNNPredictionSummary*>& summaries);

protected:
    std::vector<KNNPredictionSummary*> fvSummaries;
    std::vector<double> fvErrors;
    AkCommon_820::AkStatus fStatus;
    bool fPredicts;
    bool fSaves;
    KNNCancelInfo* fpCancel;
};

/// The pass of the choice of K: one search for the largest K yields the errors of every K of the
/// range, by narrowing the active count. A row that found fewer neighbours than a K is predicted
/// from the neighbours it found.
class KNNKSelePredictionFactory : public KNNPredictionFactory {
public:
    KNNKSelePredictionFactory(const std::vector<KNNPredictionSummary*>& summaries, int minK, int maxK,
                              KNNCancelInfo& cancel);

    AkCommon_820::AkStatus DoPrediction(KNNMinKValues& neighbours, const double* row) override;
    /// Zeroes the errors by K (the summaries stay as they are).
    void ClearPredSummary() override;
    /// Entry [s][j]: summary s at K = minK + j (the hit count or the sum of squared errors).
    const std::vector<std::vector<double>>& GetpredSummaryError() const { return fvErrorsByK; }

private:
    std::vector<std::vector<double>> fvErrorsByK;
    AkCommon_820::AkStatus fKStatus;
    int fMaxK;
    int fMinK;
};

} // namespace KNN_800

#endif

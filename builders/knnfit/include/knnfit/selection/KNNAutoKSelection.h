#ifndef KNNFIT_KNNAUTOKSELECTION_H
#define KNNFIT_KNNAUTOKSELECTION_H

#include "knnfit/common/KNNCancelInfo.h"

#include "statbase/core/AkStatus.h"

#include <vector>

namespace KNN_800 {

class KNNKSelePredictionFactory;
class KNNSettings;
class KNNSingleResponseModel;

/// The choice of K by V-fold cross-validation: every K from MinK to MaxK is scored on every
/// fold from one search per row at MaxK; each response model gets the K of its smallest mean
/// error (the smaller K on ties).
class KNNAutoKSelection {
public:
    KNNAutoKSelection(std::vector<KNNSingleResponseModel*>& models, const KNNSettings& settings, KNNCancelInfo& cancel);
    virtual ~KNNAutoKSelection();
    KNNAutoKSelection(const KNNAutoKSelection&) = delete;
    KNNAutoKSelection& operator=(const KNNAutoKSelection&) = delete;

    /// Runs the folds and sets each model's K. Errors: the tree's, 1 (cancelled), 200064,
    /// 200062 (a squared error overflowed); no K is set unless every fold succeeded. With V of
    /// 0 or less no fold runs and every model gets MinK.
    AkCommon_820::AkStatus SelectK();
    /// Per response model, the error of K = MinK + j at entry j: the mean over folds of the
    /// fold's sum of squared errors (continuous) or misclassification rate (categorical).
    const std::vector<std::vector<double>>& GetPredResult() const { return fvErrors; }
    /// The chosen K per response model.
    const std::vector<int>& GetSelectedK() const { return fvChosenK; }
    virtual void Display() const {}

private:
    void IniPredResult();
    void CreateKSeleFactory();

    std::vector<KNNSingleResponseModel*>* fpModels;
    KNNKSelePredictionFactory* fpFactory;
    std::vector<std::vector<double>> fvErrors;
    std::vector<int> fvChosenK;
    const KNNSettings* fpSettings;
    KNNCancelInfo* fpCancel;
    int fMaxK;
    int fMinK;
};

} // namespace KNN_800

#endif

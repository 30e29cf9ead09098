#ifndef KNNFIT_KNNFEATUREIMPORTANCE_H
#define KNNFIT_KNNFEATUREIMPORTANCE_H

#include "knnfit/common/KNNCancelInfo.h"

#include "statbase/core/AkStatus.h"

#include <cstddef>
#include <vector>

namespace KNN_800 {

class KNNPredictionFactory;
class KNNSettings;
class KNNSingleResponseModel;

/// The importance of each feature of a response: from e_j, the leave-one-out error of the model
/// without feature j, (e_j + 1/m) / (1 + sum of e) over its m features, so the importances are
/// positive and sum to 1.
class KNNFeatureImportance {
public:
    /// Preparation error (GetStatus): 200046 when no response model has a prediction summary.
    KNNFeatureImportance(const KNNSettings& settings, std::vector<KNNSingleResponseModel*>& models,
                         KNNCancelInfo& cancel);
    virtual ~KNNFeatureImportance();
    KNNFeatureImportance(const KNNFeatureImportance&) = delete;
    KNNFeatureImportance& operator=(const KNNFeatureImportance&) = delete;

    /// Computes the importances and hands them to the models. Errors: the preparation's, the
    /// tree's, 1 (cancelled), 200059, 200064; then no model gets an importance.
    AkCommon_820::AkStatus ComputeImportance();
    /// Per response model, the errors without each feature until SetModelImportance, then the
    /// importances.
    const std::vector<std::vector<double>>& GetFeatImportance() const { return fvImportance; }
    void Clear();
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    virtual void Display() const {}

private:
    void CreateFactory();
    // Appends one error per feature to the lists of the responses measured (from the first on).
    AkCommon_820::AkStatus DoCompute(KNNSingleResponseModel* model, const std::vector<int>& features, int k,
                                     std::size_t firstResponse, std::size_t responses);
    AkCommon_820::AkStatus PredictFeature(const std::vector<int>& features, std::size_t leftOut,
                                          KNNSingleResponseModel* model, std::vector<double>& errors);
    void SaveResult(const std::vector<double>& errors, std::size_t firstResponse);
    void SetModelImportance();

    const KNNSettings* fpSettings;
    std::vector<KNNSingleResponseModel*>* fpModels;
    KNNPredictionFactory* fpFactory;
    int fK;
    std::vector<std::vector<double>> fvImportance;
    KNNCancelInfo* fpCancel;
    AkCommon_820::AkStatus fStatus;
    std::vector<int> fvReduced;  // scratch: the feature list without one position
};

} // namespace KNN_800

#endif

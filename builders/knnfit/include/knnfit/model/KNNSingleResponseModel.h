#ifndef KNNFIT_KNNSINGLERESPONSEMODEL_H
#define KNNFIT_KNNSINGLERESPONSEMODEL_H

#include "knnfit/search/IKNNNearestNeighbor.h"

#include "statbase/core/AkStatus.h"

#include <vector>

namespace AkXML_820 {
class AkVarList;
}

namespace KNN_800 {

class KNNDataPreparation;
class KNNPredictionSummary;
class KNNSettings;

/// Everything kept for one target: its K, its features with their weights and importances, its
/// k-d tree and its prediction summary (none without a target).
class KNNSingleResponseModel {
public:
    /// K, features and weights from the settings (the specified features and their weights
    /// when there are any); a target field of -1 makes a model for the search alone.
    KNNSingleResponseModel(const KNNDataPreparation& preparation, int targetField, bool continuous);
    virtual ~KNNSingleResponseModel();
    KNNSingleResponseModel(const KNNSingleResponseModel&) = delete;
    KNNSingleResponseModel& operator=(const KNNSingleResponseModel&) = delete;

    /// Builds the tree over the model's features and all training rows, with its weights;
    /// answers (and keeps) the tree's status.
    AkCommon_820::AkStatus BuildModel();
    /// Builds the tree over the given features, leaving out the fold (-1: none), keeping the
    /// weights in force; answers (and keeps) the tree's status.
    AkCommon_820::AkStatus BuildModel(const std::vector<int>& features, int vfoldGroup);
    /// Up to k nearest training rows; with the own-case flag false a row at distance 0 with the
    /// query's case ID is left out. The list belongs to the tree and is reused.
    KNNMinKValues* FindNN(const double* values, int k, bool ownCase);
    /// The summary's predictions for every number of the active neighbours; null without a target.
    const std::vector<double>* Predict(const double* values, KNNMinKValues& neighbours);

    KNNPredictionSummary* GetPredictSummary() const { return fpSummary; }
    IKNNNearestNeighbor* GetNearestNeighbor() const { return fpSearch; }
    const std::vector<const double*>& GetTrainingDataSetIndex() const;
    bool IsContinuous() const { return fContinuous; }
    int GetResponseIndex() const { return fTargetField; }
    int GetNumberOfK() const { return fK; }
    void SetNumberOfK(int k) { fK = k; }
    const std::vector<int>& GetFeatureList() const { return fvFeatures; }
    void SetFeatureList(const std::vector<int>& features) { fvFeatures = features; }
    const std::vector<double>& GetFeatureWeight() const { return fvWeights; }
    void SetFeatureWeight(const std::vector<double>& weights) { fvWeights = weights; }
    const std::vector<double>& GetFeatureImportance() const { return fvImportance; }
    void SetFeatureImportance(const std::vector<double>& importance) { fvImportance = importance; }
    const KNNSettings& GetSettings() const { return *fpSettings; }
    const AkXML_820::AkVarList& GetVarList() const { return *fpDictionary; }
    const KNNDataPreparation& GetDataPreparation() const { return *fpPreparation; }
    virtual AkCommon_820::AkStatus GetStatus() const { return fStatus; }

    /// The diagnostic dump, through the display stream.
    void Display() const;

private:
    const KNNSettings* fpSettings;
    const AkXML_820::AkVarList* fpDictionary;
    const KNNDataPreparation* fpPreparation;
    IKNNNearestNeighbor* fpSearch;
    KNNPredictionSummary* fpSummary;
    int fK;
    std::vector<int> fvFeatures;
    std::vector<double> fvWeights;
    std::vector<double> fvImportance;
    int fTargetField;
    bool fContinuous;
    AkCommon_820::AkStatus fStatus;
};

} // namespace KNN_800

#endif

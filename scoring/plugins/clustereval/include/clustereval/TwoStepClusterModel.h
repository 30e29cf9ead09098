#ifndef CLUSTEREVAL_TWOSTEPCLUSTERMODEL_H
#define CLUSTEREVAL_TWOSTEPCLUSTERMODEL_H

#include "clustereval/ClusteringModel.h"

#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ClusteringResult;
class ScoreCaseRecord;
class ScoreValue;
class VlmCFRecord;
class VlmClusterStats;
class VlmClusterVarList;
class VlmIDistance;

/// The two-step cluster model: every cluster is a cluster feature; the case becomes a feature of
/// one case and joins the cluster at the smallest log-likelihood (or standardised Euclidean)
/// distance. Optional outputs: the distance and each cluster's probability; a case too far
/// from every cluster (noise) or with a weighted distance ratio above the outlier threshold is
/// predicted "-1".
class TwoStepClusterModel : public ClusteringModel {
public:
    static constexpr int kModelType = 9;
    /// The prediction of a noise or outlier case.
    static constexpr const char* kNoClusterLabel = "-1";
    /// The outlier threshold that switches the outlier test off.
    static constexpr double kNoOutlierThreshold = -1.0;

    /// Policy 2, no fields, log-likelihood measure, no adjustment, outputs off, no threshold.
    TwoStepClusterModel();
    ~TwoStepClusterModel() override;

    /// Error 90029 for a null record (result untouched). A field without a valid value (or of a
    /// category the encoding lacks) without the adjustment: error 90027, empty prediction and
    /// system-missing outputs. Otherwise OK with the nearest cluster's label, or "-1" for noise
    /// and outliers. A model without clusters answers 90027 as for a missing value. A result of
    /// another kind is deleted and replaced.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    /// 9.
    int GetModelType() const override { return kModelType; }
    void Display(std::ostream& out) const override;
    /// The variable list of the field names (mean and squared standard deviation of a continuous
    /// field's statistics, categories and level of a categorical one) and the distance.
    void SetupCVL() override;

    /// Δ, given before SetupCVL; missing values are then allowed.
    void SetAdjustment(double adjustment);
    /// The log-likelihood measure (true, the default) or the Euclidean one; before SetupCVL.
    void SetDistMeasure(bool logLikelihood);
    /// One entry per cluster in each argument; every cluster's vectors must match the variable
    /// list (means and variances one per continuous field, category counts the category total,
    /// non-missing counts empty or one per field), otherwise VlmException 260248 and nothing is
    /// stored.
    void SetClusterStats(const std::vector<int>& counts, const std::vector<std::vector<double>>& means,
                         const std::vector<std::vector<double>>& variances,
                         const std::vector<std::vector<int>>& categoryCounts, const std::vector<double>& distThresholds,
                         const std::vector<std::vector<int>>& contNonMissing,
                         const std::vector<std::vector<int>>& catNonMissing);
    /// The categorical slice ends, for the log-likelihood measure.
    void SetCatVarCntIndex(const std::vector<int>& ends);
    /// Sizes the distances and probabilities to the clusters.
    void Finish();
    void SetNoiseVolume(double volume);
    double GetNoiseVolume() const;
    void SetHandleNoise(bool on);
    bool GetHandleNoise() const;
    void SetOutlierThreshold(double threshold) { fOutlierThreshold = threshold; }
    void SetOutputProbs(bool on) { fOutputProbs = on; }
    bool GetOutputProbs() const { return fOutputProbs; }
    void SetOutputDist(bool on) { fOutputDist = on; }
    bool GetOutputDist() const { return fOutputDist; }

    /// Turns the distances into probabilities exp(-(D_k - D_min)) / sum_j exp(-(D_j - D_min)).
    void ComputeProbs(std::vector<double>& distances);
    /// The smallest value; -1.0 for an empty vector.
    static double GetMinVal(const std::vector<double>& values);

    /// The last case's distance and probability per cluster.
    const std::vector<double>& GetDistances() const { return fvDistances; }
    const std::vector<double>& GetProbabilities() const { return fvProbabilities; }
    const std::vector<VlmClusterStats>& GetClusters() const;

    class ModelImp;

private:
    // The category index of a valid categorical value within its field; -1 unrecognised.
    int CategoryOf(size_t field, const ScoreValue* value) const;
    void SetMissingOutputs(ClusteringResult* result);
    void SetPercentages(ClusteringResult* result, bool missing);
    void PrepareCategories();

    int fNumContinuous = 0;
    int fNumCategorical = 0;
    int fCategoryTotal = 0;
    bool fIndexReady = false;
    std::vector<ScoreDictVar*> fvFieldVars;
    bool fUsesDerivedFields = false;
    std::unique_ptr<ModelImp> fpImp;
    bool fAdjustmentGiven = false;
    bool fOutputDist = false;
    bool fOutputProbs = false;
    std::vector<double> fvDistances;
    std::vector<double> fvProbabilities;
    std::vector<ScoreValue*> fvClusterValues;
    double fOutlierThreshold = kNoOutlierThreshold;
    double fAdjustment;
    // Per field: its ordinal among the continuous or the categorical fields, its slice start in
    // the category counts, and the codes of its categories (resolved on the first case).
    std::vector<int> fvOrdinal;
    std::vector<int> fvSliceStart;
    struct CategoryPlan;
    std::vector<CategoryPlan> fvCategoryPlans;
    unsigned long fCategoryRevision = 0;
    bool fCategoriesReady = false;
    // The case's working vectors and feature, reused from case to case.
    std::vector<double> fvMeans;
    std::vector<double> fvVariances;
    std::vector<int32_t> fvCounts;
    std::vector<int32_t> fvContNonMissing;
    std::vector<int32_t> fvCatNonMissing;
    std::unique_ptr<VlmCFRecord> fpCase;
};

} // namespace AkVelmoraScore_820

#endif

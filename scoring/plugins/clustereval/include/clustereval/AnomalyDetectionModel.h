#ifndef CLUSTEREVAL_ANOMALYDETECTIONMODEL_H
#define CLUSTEREVAL_ANOMALYDETECTIONMODEL_H

#include "clustereval/AnomalyDetectionResult.h"
#include "clustereval/ClusteringModel.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreCaseRecord;
class ScoreValue;
class VlmClusterStats;

/// The anomaly detection model: the clusters are peer groups described by cluster features, each
/// with the mean group deviation of its training cases. A case's deviation from every group is
/// the sum of its fields' deviations (the group deviation index, GDI); the group with the
/// smallest GDI is the peer group, the GDI over the group's mean deviation the anomaly index, and
/// the fields that deviate most are the reasons. A missing-proportion variable (the share of the
/// case's missing fields) may take part as one more field.
class AnomalyDetectionModel : public ClusteringModel {
public:
    static constexpr int kModelType = 22;
    /// The name of the cluster-ID variable the translator creates; a result gets no target then.
    static constexpr const char* kClusterIdVariable = "VelmoraScoreClusterID";
    /// The text of an absent value, norm or peer group.
    static constexpr const char* kNoValueText = ".";

    /// What a field holds while a case is scored.
    enum VariableStatus : int {
        kNoValue = 0,           // no usable value
        kCategory = 1,          // a recognised category
        kNumber = 2,            // a continuous number
        kUnknownCategory = 3    // a category that is not recognised
    };

    /// Policy 2, one reason, no fields.
    AnomalyDetectionModel();
    ~AnomalyDetectionModel() override;

    /// Error 90029 for a null record (result untouched). A field without a usable value ends the
    /// case with the missing outputs and error 90021 (a value was found) or 90029; an
    /// unrecognised or invalid category with the missing outputs, that field among the reasons
    /// and warning 90027 (a warning never replaces an error). A model without clusters answers
    /// 90027 with the missing outputs. Otherwise OK: peer group, anomaly index and reasons. A
    /// result of another kind is deleted and replaced.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    /// 22.
    int GetModelType() const override { return kModelType; }
    void Display(std::ostream& out) const override;
    /// The variable list of the field names, the overall variances (the map's, 0 for a field it
    /// lacks; the missing-proportion variable's last) and the deviation vectors.
    void SetupCVL() override;

    void SetMissPropVar(const std::string& name);
    std::string GetMissPropVarName() const { return fMissPropVarName; }
    void SetOverallVariances(const std::map<std::string, double>& variances) { fOverallVarianceMap = variances; }
    const std::vector<double>& GetOverallVariances() const { return fvOverallVariances; }
    void SetMeanClusterDistance(const std::vector<double>& distances) { fvMeanClusterDistances = distances; }
    /// One entry per cluster; means and variances one per continuous field (then the
    /// missing-proportion variable's), counts the category total; otherwise VlmException 260248
    /// and nothing is stored.
    void SetClusterStats(const std::vector<int>& counts, const std::vector<std::vector<double>>& means,
                         const std::vector<std::vector<double>>& variances,
                         const std::vector<std::vector<int>>& categoryCounts);
    void SetNumberOfReason(int reasons) { fNumberOfReasons = reasons; }
    int GetNumberOfReason() const { return fNumberOfReasons; }
    const std::vector<VlmClusterStats>& GetClusters() const;

    /// The deviation of a continuous value x from a group of n cases of mean m and variance v
    /// ((N - 1) / N scaled), standardised by the overall variance s.
    static double ComputeContDist(double n, double m, double v, double s, double x);
    /// The deviation of category index x from a group of n cases with the category proportions.
    static double ComputeCatDist(double n, const std::vector<double>& proportions, double x);
    /// The positions of the non-missing deviations by decreasing deviation; deviations equal
    /// within AkPower::AlmostEqual(a, b, tolerance) by increasing position.
    static void SelectTopValues(const std::vector<double>& deviations, double tolerance, std::vector<int>& order);
    /// A number as a default output stream writes it (six significant digits), in the classic
    /// locale.
    static std::string ToString(double x);

    /// The deviations of the last case from its peer group (one per field, then the
    /// missing-proportion variable's).
    const std::vector<double>& GetBestDeviations() const;
    /// The group deviation index of the last case from every visited cluster (empty when the
    /// case did not reach the peer-group search).
    const std::vector<double>& GetGroupDeviations() const { return fvGdis; }

    class ModelImp;

private:
    int CategoryOf(size_t i, const ScoreValue* value) const;
    // GDI of the case from cluster k; fills the current deviations.
    double ComputeDistance(size_t k, double missingProportion);
    void SetMissingOutputs(AnomalyDetectionResult* result, const std::vector<int>& unknownFields);
    std::string ValueText(const ScoreValue* value) const;
    void PrepareCategories();

    bool fIndexReady = false;
    std::vector<ScoreDictVar*> fvFieldVars;
    std::map<std::string, double> fOverallVarianceMap;
    std::vector<double> fvOverallVariances;
    std::vector<double> fvMeanClusterDistances;
    std::unique_ptr<ModelImp> fpImp;
    int fNumberOfReasons = 1;
    bool fMissPropVarSet = false;
    std::string fMissPropVarName;
    bool fUsesDerivedFields = false;
    // Per field: its continuous ordinal (-1 for a categorical field) and the working values of a case.
    std::vector<int> fvContOrdinal;
    std::vector<double> fvNumbers;
    std::vector<const ScoreValue*> fvFound;
    std::vector<int> fvStatus;
    std::vector<int> fvUnknown;
    std::vector<int> fvOrder;
    std::vector<double> fvGdis;
    struct CategoryPlan;
    std::vector<CategoryPlan> fvCategoryPlans;
    unsigned long fCategoryRevision = 0;
    bool fCategoriesReady = false;
    bool fHasCategorical = false;
};

} // namespace AkVelmoraScore_820

#endif

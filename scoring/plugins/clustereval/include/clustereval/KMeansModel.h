#ifndef CLUSTEREVAL_KMEANSMODEL_H
#define CLUSTEREVAL_KMEANSMODEL_H

#include "clustereval/CentreCaseEncoder.h"
#include "clustereval/ClusteringModel.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreCaseRecord;

/// The K-means clustering model (algorithm name "KMeans"): the case is encoded in the layout of
/// the centres (CentreCaseEncoder, K-means variant) and assigned to the centre at the smallest
/// Euclidean distance, which the result carries as distance and as confidence. The document's
/// comparison measure, compare functions and field weights are not used.
class KMeansModel : public ClusteringModel {
public:
    using KModelImp = CentreModelImp;
    /// The model kind code of the K-means and standard models.
    static constexpr int kModelType = 10;

    /// Policy 2, encoded length 0, set encoding value 0.7071067811865476, no local transform.
    KMeansModel();
    ~KMeansModel() override;

    /// Error 90029 for a null record; error 90027 (result untouched) for a model without
    /// clusters or with fewer target categories than clusters; otherwise OK: the nearest
    /// centre's label as prediction, its distance as distance and confidence. A result of
    /// another kind is deleted and replaced. derivedGiven is not read.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    /// 10.
    int GetModelType() const override { return kModelType; }
    void Display(std::ostream& out) const override;
    /// The encoded layout of the field names, from the data dictionary, else the transformation
    /// dictionary; 260125 for a field in neither.
    void SetupCVL() override;

    /// Stores the centres after checking that every one has the encoded length; otherwise
    /// throws VlmException 260248 (its length, "numberOfClusters", the encoded length) and
    /// keeps the centres held before.
    void SetClusterCenters(std::vector<std::vector<double>> centres);
    const std::vector<std::vector<double>>& GetClusterCenters() const { return fvCentres; }
    int GetEncodedLength() const { return fEncoder.GetEncodedLength(); }
    void SetCateDefaultValues(const std::map<std::string, double>& values) { fEncoder.SetCateDefaultValues(values); }
    void SetCateReplacementValues(const std::map<std::string, double>& values) {
        fEncoder.SetCateReplacementValues(values);
    }
    /// The mapped value, or the system-missing number when the field has none.
    double GetCateDefaultValue(const std::string& name) const { return fEncoder.GetCateDefaultValue(name); }
    double GetCateReplacementValue(const std::string& name) const { return fEncoder.GetCateReplacementValue(name); }
    void SetSetEncValue(double value) { fEncoder.SetSetEncValue(value); }
    double GetSetEncValue() const { return fEncoder.GetSetEncValue(); }
    void SetClusteringFields(std::vector<std::string> names) { fEncoder.SetClusteringFields(names); }
    void SetHasLocalTransform(bool on) { fEncoder.SetHasLocalTransform(on); }
    /// The variable list SetupCVL built (owned by the model); null before.
    const VlmClusterVarList* GetVarList() const { return fpImp->GetVarList(); }

    /// The sum over the centre's positions of (centre_i - x_i) squared; 0 for an empty centre.
    /// x must be at least as long as the centre.
    static double EDistance(const std::vector<double>& centre, const std::vector<double>& x);

    /// The encoded vector of the last case scored.
    const std::vector<double>& GetCaseVector() const { return fvCaseVector; }

private:
    std::vector<std::vector<double>> fvCentres;
    CentreCaseEncoder fEncoder{CentreCaseEncoder::Variant::kKMeans};
    std::unique_ptr<KModelImp> fpImp;
    std::vector<double> fvCaseVector;
};

} // namespace AkVelmoraScore_820

#endif

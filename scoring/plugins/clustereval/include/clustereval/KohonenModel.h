#ifndef CLUSTEREVAL_KOHONENMODEL_H
#define CLUSTEREVAL_KOHONENMODEL_H

#include "clustereval/CentreCaseEncoder.h"
#include "clustereval/ClusteringModel.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace AkVelmoraScore_820 {

class ScoreCaseRecord;

/// The Kohonen model (algorithm name "Kohonen"): a self-organising map whose units are the
/// clusters. The case is encoded (CentreCaseEncoder, Kohonen variant) and assigned to the unit
/// at the smallest squared Euclidean distance; the result carries the unit's label and its map
/// position, no distance and no confidence.
class KohonenModel : public ClusteringModel {
public:
    static constexpr int kModelType = 11;

    /// Policy 2, encoded length 0, no units.
    KohonenModel();
    ~KohonenModel() override;

    /// Error 90029 for a null record; error 90027 (result untouched) for a model without units
    /// or with fewer target categories than units; otherwise OK with the winning unit's label
    /// and position (-1, -1 for a unit without one). A reused result gets distance 0 and
    /// confidence -1, as a new one has. derivedGiven is not read.
    AkScore::AkStatus GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool derivedGiven) override;
    /// 11.
    int GetModelType() const override { return kModelType; }
    void Display(std::ostream& out) const override;
    /// The encoded layout of the field names from the data dictionary only; 260125 (name,
    /// "DataDictionary", "MiningSchema") for a field it lacks.
    void SetupCVL() override;

    /// Stores the centres after checking that every one has the encoded length; otherwise
    /// throws VlmException 260248 and keeps the centres held before.
    void SetClusterCenters(const std::vector<std::vector<double>>& centres);
    const std::vector<std::vector<double>>& GetClusterCenters() const { return fvCentres; }
    int GetEncodedLength() const { return fEncoder.GetEncodedLength(); }
    /// The (coord1, coord2) map position of every unit in cluster order.
    void SetPositions(const std::vector<std::pair<int, int>>& positions) { fvPositions = positions; }
    /// The stored position of the unit; (-1, -1) for a unit without one.
    std::pair<int, int> GetPosition(int unit) const;
    void SetCateDefaultValues(const std::map<std::string, double>& values) { fEncoder.SetCateDefaultValues(values); }
    void SetCateReplacementValues(const std::map<std::string, double>& values) {
        fEncoder.SetCateReplacementValues(values);
    }
    double GetCateDefaultValue(const std::string& name) const { return fEncoder.GetCateDefaultValue(name); }
    double GetCateReplacementValue(const std::string& name) const { return fEncoder.GetCateReplacementValue(name); }

    /// The sum over the centre's positions of (centre_i - x_i) squared; 0 for an empty centre.
    static double SquaredEDistance(const std::vector<double>& centre, const std::vector<double>& x);

    /// The encoded vector of the last case scored.
    const std::vector<double>& GetCaseVector() const { return fvCaseVector; }

private:
    std::vector<std::vector<double>> fvCentres;
    CentreCaseEncoder fEncoder{CentreCaseEncoder::Variant::kKohonen};
    std::vector<std::pair<int, int>> fvPositions;
    std::vector<double> fvCaseVector;
};

} // namespace AkVelmoraScore_820

#endif

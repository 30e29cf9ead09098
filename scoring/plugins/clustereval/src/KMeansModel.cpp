/*
 * Scores a case by encoding it as a vector of numbers and picking the centre at the smallest
 * Euclidean distance. The layout has to be set up first, since centre lengths are checked against
 * it and GetScore encodes with it. GetScore writes each case into one vector held by the model, so
 * calls on the same object must not overlap.
 */
#include "clustereval/KMeansModel.h"

#include "clustereval/ClusteringResult.h"
#include "clustereval/VlmClusterVarList.h"

#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/TransformationDictionary.h"

#include <cmath>
#include <limits>

namespace AkVelmoraScore_820 {

KMeansModel::KMeansModel() : fpImp(std::make_unique<KModelImp>()) {
    SetMissingValuePolicy(kMVPolicyEncodingReplaces);
}

KMeansModel::~KMeansModel() = default;

void KMeansModel::SetupCVL() {
    fpImp->SetupLayout(fEncoder, *this, FieldNames());
    AdvanceSetupRevision();
}

// Takes the centres by value and moves them in, once their lengths have been checked against the
// encoded length.
void KMeansModel::SetClusterCenters(std::vector<std::vector<double>> centres) {
    CheckCentreLengths(centres, fEncoder.GetEncodedLength());
    fvCentres = std::move(centres);
}

double KMeansModel::EDistance(const std::vector<double>& centre, const std::vector<double>& x) {
    double sum = 0.0;
    for (size_t i = 0; i < centre.size(); ++i) {
        const double d = centre[i] - x[i];
        sum += d * d;
    }
    return sum;
}

AkScore::AkStatus KMeansModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool) {
    if (record == nullptr) return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    const std::vector<std::string>& labels = GetTargetCategoryNames();
    // The winning index also picks the label, so each centre needs one. Extra labels are accepted.
    if (fvCentres.empty() || labels.size() < fvCentres.size()) {
        return ScoreStatus::Error(ScoreStatus::kNoMissingValueFallback);
    }
    ClusteringResult* out = ClusteringResult::Acquire(result, GetClusterTargetVar());
    TransformationDictionary* derivedFields = GetTransformationDictionary();
    const ScoreCaseRecord* derived =
        derivedFields != nullptr ? derivedFields->GetValuesForDerivedVars(record, GetDictionary()) : nullptr;
    fEncoder.Encode(*this, GetSetupRevision(), record, derived, fvCaseVector);

    double best = std::numeric_limits<double>::max();
    size_t winner = 0;
    for (size_t k = 0; k < fvCentres.size(); ++k) {
        // Centre (0, 0) and case (3, 4) sum to 25, a distance of 5. On a tie the lower index
        // stays.
        const double d = std::sqrt(EDistance(fvCentres[k], fvCaseVector));
        if (d < best) {
            best = d;
            winner = k;
        }
    }
    out->SetDistance(best);
    out->SetPredictionText(labels[winner], GetLongestTargetCategoryName());
    out->SetConfidence(best);
    return AkScore::AkStatus();
}

void KMeansModel::Display(std::ostream& out) const {
    out << "Start KMeansModel Display:\n";
    DisplayFieldNames(out, FieldNames());
    out << "Centers:\n";
    for (const std::vector<double>& centre : fvCentres) DisplayCentre(out, centre);
    out << "End of KMeansModel.\n";
}

} // namespace AkVelmoraScore_820

/*
 * Finds the unit whose centre lies nearest to the encoded case and reports its label and its grid
 * position, but no distance. Layout setup comes before the centres, whose lengths are checked
 * against it, and both come before scoring. The index of the winning centre ties the parts
 * together: it selects the centre, the label and the position alike. The encoded case lives in a
 * member vector that each score overwrites.
 */
#include "clustereval/KohonenModel.h"

#include "clustereval/ClusteringResult.h"

#include "pmmlcore/ScoreStatusCodes.h"

#include <limits>

namespace AkVelmoraScore_820 {

namespace {

// The confidence and distance of a new clustering result, which a Kohonen score never sets.
constexpr double kNewResultConfidence = -1.0;
constexpr double kNewResultDistance = 0.0;
const std::pair<int, int> kNoPosition{-1, -1};

} // namespace

KohonenModel::KohonenModel() { SetMissingValuePolicy(kMVPolicyEncodingReplaces); }

KohonenModel::~KohonenModel() = default;

void KohonenModel::SetupCVL() {
    fEncoder.SetupLayout(*this, FieldNames(), true, nullptr);
    AdvanceSetupRevision();
}

void KohonenModel::SetClusterCenters(const std::vector<std::vector<double>>& centres) {
    CheckCentreLengths(centres, fEncoder.GetEncodedLength());
    fvCentres = centres;
}

// A unit below zero or past the stored positions yields (-1, -1), so positions may be fewer than
// centres without an invalid read.
std::pair<int, int> KohonenModel::GetPosition(int unit) const {
    return unit >= 0 && static_cast<size_t>(unit) < fvPositions.size() ? fvPositions[static_cast<size_t>(unit)]
                                                                      : kNoPosition;
}

// Reads x at each index of the centre, so x must be at least as long.
double KohonenModel::SquaredEDistance(const std::vector<double>& centre, const std::vector<double>& x) {
    double sum = 0.0;
    for (size_t i = 0; i < centre.size(); ++i) {
        const double d = centre[i] - x[i];
        sum += d * d;
    }
    return sum;
}

AkScore::AkStatus KohonenModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool) {
    if (record == nullptr) return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    const std::vector<std::string>& labels = GetTargetCategoryNames();
    // Checked before the result is acquired, so on this error the caller's result is not touched
    // here.
    if (fvCentres.empty() || labels.size() < fvCentres.size()) {
        return ScoreStatus::Error(ScoreStatus::kNoMissingValueFallback);
    }
    ClusteringResult* out = ClusteringResult::Acquire(result, GetClusterTargetVar());
    // A reused result carries nothing of the case it last held.
    out->SetConfidence(kNewResultConfidence);
    out->SetDistance(kNewResultDistance);
    fEncoder.Encode(*this, GetSetupRevision(), record, nullptr, fvCaseVector);

    double best = std::numeric_limits<double>::max();
    int winner = 0;
    for (size_t k = 0; k < fvCentres.size(); ++k) {
        // Squared distances rank centres just as their roots would, and the value is not reported,
        // so no root is taken: 9 against 4 picks the same unit as 3 against 2.
        const double d = SquaredEDistance(fvCentres[k], fvCaseVector);
        if (d < best) {
            best = d;
            winner = static_cast<int>(k);
        }
    }
    out->SetPosition(GetPosition(winner));
    out->SetPredictionText(labels[static_cast<size_t>(winner)], GetLongestTargetCategoryName());
    return AkScore::AkStatus();
}

void KohonenModel::Display(std::ostream& out) const {
    out << "Start KohonenModel Display:\n";
    DisplayFieldNames(out, FieldNames());
    out << "\nCenters:\n";
    const std::vector<std::string>& labels = GetTargetCategoryNames();
    for (size_t k = 0; k < fvCentres.size(); ++k) {
        // Display can run on a model that GetScore would reject, so a centre without a label
        // prints an empty name.
        out << "Cluster " << (k < labels.size() ? labels[k] : std::string()) << "\n";
        DisplayCentre(out, fvCentres[k]);
    }
    if (!fEncoder.GetCateDefaultValues().empty()) {
        out << "DefaultValues:\n";
        for (const auto& entry : fEncoder.GetCateDefaultValues()) out << entry.first << ": " << entry.second << "\n";
    }
    if (!fEncoder.GetCateReplacementValues().empty()) {
        out << "MapMissTo Values:\n";
        for (const auto& entry : fEncoder.GetCateReplacementValues()) out << entry.first << ": " << entry.second << "\n";
    }
    out << "End of KohonenModel.\n";
}

} // namespace AkVelmoraScore_820

/*
 * Assigns a case to the best of several centres under a configurable comparison measure, either a
 * distance, where the smallest value wins, or a similarity, where the largest wins. GetScore
 * encodes the case through HandleInputValue, lets ComputeDistance rate the centres, and then fills
 * the result and the output fields. The distance measures build on Compare, which rates one vector
 * position at a time, while the similarity measures count matches of zeros and ones. The derived
 * record, case vector, weights and affinities are members rewritten during scoring, so calls on
 * one object must not overlap.
 */
#include "clustereval/StandardClusteringModel.h"

#include "clustereval/ClusteringResult.h"
#include "clustereval/VlmClusterVarList.h"

#include "pmmlcore/NumericValue.h"
#include "pmmlcore/ScoreStatusCodes.h"
#include "pmmlcore/TransformationDictionary.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace AkVelmoraScore_820 {

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();

// Positions past the end of the weights count with weight 1.
inline double WeightAt(const std::vector<double>& weights, size_t i) { return i < weights.size() ? weights[i] : 1.0; }

// Relies on the order of the enumerators: whatever lies from kEuclidean to kMinkowski is
// minimised, the rest maximised. A new measure must be placed on the right side of that range.
inline bool IsDistance(StandardClusteringModel::ComparisonMeasureType measure) {
    return measure >= StandardClusteringModel::kEuclidean && measure <= StandardClusteringModel::kMinkowski;
}

} // namespace

StandardClusteringModel::StandardClusteringModel() : fpImp(std::make_unique<KModelImp>()) {
    SetMissingValuePolicy(kMVPolicyEncodingReplaces);
}

StandardClusteringModel::~StandardClusteringModel() = default;

void StandardClusteringModel::SetupCVL() {
    fpImp->SetupLayout(fEncoder, *this, FieldNames());
    AdvanceSetupRevision();
}

void StandardClusteringModel::SetClusterCenters(std::vector<std::vector<double>> centres) {
    CheckCentreLengths(centres, fEncoder.GetEncodedLength());
    fvCentres = std::move(centres);
}

// Both tables are copied, so later changes by the caller have no effect. Rows stand for the
// centre's value and columns for the case's value, each 0 or 1.
void StandardClusteringModel::SetBinarySimilarityParameter(std::vector<std::vector<int>>& c,
                                                           std::vector<std::vector<int>>& d) {
    fvBinaryC = c;
    fvBinaryD = d;
}

double StandardClusteringModel::AbsDiff(double a, double b) { return std::fabs(a - b); }

// Equal values give exp(0) = 1. The scale s sets how wide a gap counts as similar: doubling both
// the gap and s leaves the result unchanged.
double StandardClusteringModel::GaussSim(double a, double b, double s) {
    return std::exp(-kLn2 * (a - b) * (a - b) / (s * s));
}

// The mirror image of Equal: 0 for a match and 1 for a mismatch. A gap of exactly fEpsilonValue is
// already a mismatch.
double StandardClusteringModel::Delta(double a, double b) { return std::fabs(a - b) < fEpsilonValue ? 0.0 : 1.0; }

double StandardClusteringModel::Equal(double a, double b) { return std::fabs(a - b) < fEpsilonValue ? 1.0 : 0.0; }

double StandardClusteringModel::Table(double a, double b) const {
    const std::vector<int>& fields = fEncoder.GetPositionFields();
    // Truncates a value to a position and looks up the field number stored there. With fields {0,
    // 0, 1}, the value 2.0 gives 1; a position outside the list gives 0.
    auto fieldOf = [&fields](double v) {
        const int position = NumericValue::TruncateToInt(v);
        return position >= 0 && static_cast<size_t>(position) < fields.size() ? fields[static_cast<size_t>(position)]
                                                                                : 0;
    };
    const size_t row = static_cast<size_t>(fieldOf(a));
    const size_t column = static_cast<size_t>(fieldOf(b));
    // A negative field number becomes a huge size_t in the casts above, so these upper bounds
    // reject it too.
    if (row >= fvMatrix.size() || column >= fvMatrix[row].size()) return 0.0;
    return fvMatrix[row][column];
}

// Writes the rating of position i to c and returns true. Positions without a configured function
// use the absolute difference, and those without a scale use 1.0. An unknown function returns
// false and leaves c alone, and callers then leave the position out.
bool StandardClusteringModel::Compare(size_t i, double a, double b, double& c) const {
    const CompareFunctionType function = i < fvCompareFunctions.size() ? fvCompareFunctions[i] : kAbsDiff;
    switch (function) {
    case kAbsDiff:
        c = AbsDiff(a, b);
        return true;
    case kGaussSim:
        c = GaussSim(a, b, i < fvSimilarityScales.size() ? fvSimilarityScales[i] : 1.0);
        return true;
    case kDelta:
        c = Delta(a, b);
        return true;
    case kEqual:
        c = Equal(a, b);
        return true;
    case kTable:
        c = Table(a, b);
        return true;
    }
    return false;
}

double StandardClusteringModel::SquaredEDistance(const std::vector<double>& centre, const std::vector<double>& x,
                                                 const std::vector<double>& weights) const {
    double sum = 0.0;
    for (size_t i = 0; i < centre.size(); ++i) {
        double c = 0.0;
        // The weight stays outside the square: weight 2 and rating 3 add 18, not 36.
        if (Compare(i, centre[i], x[i], c)) sum += WeightAt(weights, i) * c * c;
    }
    return sum;
}

double StandardClusteringModel::EDistance(const std::vector<double>& centre, const std::vector<double>& x,
                                          const std::vector<double>& weights) const {
    return std::sqrt(SquaredEDistance(centre, x, weights));
}

double StandardClusteringModel::CityBlock(const std::vector<double>& centre, const std::vector<double>& x,
                                          const std::vector<double>& weights) const {
    double sum = 0.0;
    for (size_t i = 0; i < centre.size(); ++i) {
        double c = 0.0;
        // Ratings enter unsquared, so weight 2 and rating 3 add 6.
        if (Compare(i, centre[i], x[i], c)) sum += WeightAt(weights, i) * c;
    }
    return sum;
}

double StandardClusteringModel::Chebychev(const std::vector<double>& centre, const std::vector<double>& x,
                                          const std::vector<double>& weights) const {
    // Starting at 0 means the result is never negative, and is 0 when no position can be compared.
    double largest = 0.0;
    for (size_t i = 0; i < centre.size(); ++i) {
        double c = 0.0;
        if (!Compare(i, centre[i], x[i], c)) continue;
        const double v = WeightAt(weights, i) * c;
        if (v > largest) largest = v;
    }
    return largest;
}

// Takes no weights, so field weights have no influence under this measure. Ratings 3 and 4 with p
// = 2 give the root of 25, which is 5.
double StandardClusteringModel::Minkowski(const std::vector<double>& centre, const std::vector<double>& x) const {
    const double p = static_cast<double>(fMinkowskiP);
    double sum = 0.0;
    for (size_t i = 0; i < centre.size(); ++i) {
        double c = 0.0;
        if (Compare(i, centre[i], x[i], c)) sum += std::pow(c, p);
    }
    return std::pow(sum, 1.0 / p);
}

StandardClusteringModel::BinaryCounts StandardClusteringModel::CountBinary(const std::vector<double>& centre,
                                                                           const std::vector<double>& x) {
    BinaryCounts counts;
    for (size_t i = 0; i < centre.size(); ++i) {
        const double a = centre[i];
        const double b = x[i];
        // Only positions where both values are exactly 0 or 1 are counted; any other pair is left
        // out of the four counts and so out of the denominators.
        if ((a != 0.0 && a != 1.0) || (b != 0.0 && b != 1.0)) continue;
        if (a == 1.0) {
            // The first digit is the centre's value, the second the case's: a10 means 1 in the
            // centre and 0 in the case.
            ++(b == 1.0 ? counts.a11 : counts.a10);
        } else {
            ++(b == 1.0 ? counts.a01 : counts.a00);
        }
    }
    return counts;
}

namespace {

// A zero denominator yields 0, as when Jaccard meets two vectors of zeros only.
inline double Ratio(long numerator, long denominator) {
    return denominator == 0 ? 0.0 : static_cast<double>(numerator) / static_cast<double>(denominator);
}

} // namespace

// Shared zeros count as agreement. Centre (1, 1, 0, 0) and case (1, 0, 0, 0) have a11 = 1, a10 = 1
// and a00 = 2, giving 3/4.
double StandardClusteringModel::SimpleMatching(const std::vector<double>& centre, const std::vector<double>& x) const {
    const BinaryCounts n = CountBinary(centre, x);
    return Ratio(n.a11 + n.a00, n.a11 + n.a10 + n.a01 + n.a00);
}

// Shared zeros are ignored, so the same pair gives 1/2.
double StandardClusteringModel::Jaccard(const std::vector<double>& centre, const std::vector<double>& x) const {
    const BinaryCounts n = CountBinary(centre, x);
    return Ratio(n.a11, n.a11 + n.a10 + n.a01);
}

// Mismatches count twice in the denominator: the same pair gives 3 / (3 + 2) = 0.6.
double StandardClusteringModel::Tanimoto(const std::vector<double>& centre, const std::vector<double>& x) const {
    const BinaryCounts n = CountBinary(centre, x);
    return Ratio(n.a11 + n.a00, n.a11 + n.a00 + 2 * (n.a10 + n.a01));
}

// A cell missing from the table reads as 0, so that its count drops out of the sum.
int StandardClusteringModel::BinaryParameter(const std::vector<std::vector<int>>& table, int a, int b) const {
    const size_t row = static_cast<size_t>(a);
    const size_t column = static_cast<size_t>(b);
    return row < table.size() && column < table[row].size() ? table[row][column] : 0;
}

// Generalises the ratios above through two tables of factors. With C = {{0, 0}, {0, 1}} and D =
// {{0, 1}, {1, 1}} it equals Jaccard.
double StandardClusteringModel::BinarySimilarity(const std::vector<double>& centre, const std::vector<double>& x) const {
    const BinaryCounts n = CountBinary(centre, x);
    const long numerator = BinaryParameter(fvBinaryC, 0, 0) * n.a00 + BinaryParameter(fvBinaryC, 0, 1) * n.a01 +
                           BinaryParameter(fvBinaryC, 1, 0) * n.a10 + BinaryParameter(fvBinaryC, 1, 1) * n.a11;
    const long denominator = BinaryParameter(fvBinaryD, 0, 0) * n.a00 + BinaryParameter(fvBinaryD, 0, 1) * n.a01 +
                             BinaryParameter(fvBinaryD, 1, 0) * n.a10 + BinaryParameter(fvBinaryD, 1, 1) * n.a11;
    return Ratio(numerator, denominator);
}

// Expects best to hold the largest double and winner to hold 0 on entry. Fills one affinity per
// centre and leaves the winning value and index in best and winner. Strict comparisons keep the
// lower index on a tie.
void StandardClusteringModel::ComputeDistance(double& best, int& winner, std::vector<double>& x) {
    // New entries get weight 1 and surplus ones are cut, while existing weights stay.
    if (fvFieldWeights.size() != x.size()) fvFieldWeights.resize(x.size(), 1.0);
    fvAffinities.resize(fvCentres.size());
    for (size_t k = 0; k < fvCentres.size(); ++k) {
        const std::vector<double>& centre = fvCentres[k];
        double v = 0.0;
        switch (fMeasure) {
        case kEuclidean: v = EDistance(centre, x, fvFieldWeights); break;
        case kSquaredEuclidean: v = SquaredEDistance(centre, x, fvFieldWeights); break;
        case kChebychev: v = Chebychev(centre, x, fvFieldWeights); break;
        case kCityBlock: v = CityBlock(centre, x, fvFieldWeights); break;
        case kMinkowski: v = Minkowski(centre, x); break;
        case kSimpleMatching: v = SimpleMatching(centre, x); break;
        case kJaccard: v = Jaccard(centre, x); break;
        case kTanimoto: v = Tanimoto(centre, x); break;
        case kBinarySimilarity: v = BinarySimilarity(centre, x); break;
        default: return;
        }
        fvAffinities[k] = v;
        if (IsDistance(fMeasure)) {
            if (v < best) {
                best = v;
                winner = static_cast<int>(k);
            }
        } else {
            // The caller's start value suits a minimum search, so the first centre resets it for a
            // maximum search; otherwise no similarity could exceed it.
            if (k == 0) best = -kLargest;
            if (v > best) {
                best = v;
                winner = static_cast<int>(k);
            }
        }
    }
}

// Uses fpDerivedRecord, which GetScore must set for the current case beforehand. A refused case
// leaves x empty, and an encoding without any values is refused as well.
bool StandardClusteringModel::HandleInputValue(const ScoreCaseRecord* record, ScoreResult*, std::vector<double>& x) {
    const bool accepted = fEncoder.Encode(*this, GetSetupRevision(), record, fpDerivedRecord, x);
    if (!accepted) x.clear();
    return accepted && !x.empty();
}

AkScore::AkStatus StandardClusteringModel::GetScore(const ScoreCaseRecord* record, ScoreResult*& result, bool) {
    if (record == nullptr) return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    const std::vector<std::string>& labels = GetTargetCategoryNames();
    if (fvCentres.empty() || labels.size() < fvCentres.size()) {
        return ScoreStatus::Error(ScoreStatus::kNoMissingValueFallback);
    }
    ClusteringResult* out = ClusteringResult::Acquire(result, GetClusterTargetVar());
    TransformationDictionary* derivedFields = GetTransformationDictionary();
    fpDerivedRecord = derivedFields != nullptr ? derivedFields->GetValuesForDerivedVars(record, GetDictionary()) : nullptr;

    if (!HandleInputValue(record, out, fvCaseVector)) {
        // A refused case has no cluster and no distance: nothing of an earlier case remains.
        out->SetPredictionText(std::string(), GetLongestTargetCategoryName());
        out->SetConfidence(NumericValue::GetSysmisValue());
        out->SetDistance(NumericValue::GetSysmisValue());
        // Cluster -1 stands for no winner, and no affinities are passed because none were computed
        // for this case.
        FillOutputFields(record, out, -1, NumericValue::GetSysmisValue());
        // A case without a usable value of every field is not scored: an error, never status
        // OK with no cluster.
        return ScoreStatus::Error(ScoreStatus::kInvalidRecord);
    }
    double best = kLargest;
    int winner = 0;
    ComputeDistance(best, winner, fvCaseVector);
    // best holds a distance or a similarity, depending on the measure, and is stored as both
    // distance and confidence.
    out->SetDistance(best);
    out->SetPredictionText(labels[static_cast<size_t>(winner)], GetLongestTargetCategoryName());
    out->SetConfidence(best);
    // Must follow ComputeDistance, which fills the affinities passed here.
    FillOutputFields(record, out, winner, best, &fvAffinities);
    return AkScore::AkStatus();
}

void StandardClusteringModel::Display(std::ostream& out) const {
    out << "Start StandardClusteringModel Display:\n";
    DisplayFieldNames(out, FieldNames());
    out << "Centers:\n";
    for (const std::vector<double>& centre : fvCentres) DisplayCentre(out, centre);
    out << "End of StandardClusteringModel.\n";
}

} // namespace AkVelmoraScore_820

/*
 * Turns the target values of a row's nearest neighbours into a prediction and accumulates its
 * error, by voting for categorical targets and by mean or median for continuous ones. Predict uses
 * the active neighbours as they stand, while PredictForEachK also gives the result for each
 * smaller K and then restores the active count. Both write to one member buffer and return its
 * address, so a result lasts until the next call. AccumulateError reads the last element, where
 * both place the prediction for the full count.
 */
#include "knnfit/model/KNNPredictionSummary.h"

#include "knnfit/common/KNNStatus.h"
#include "knnfit/search/KNNDistance.h"

#include <algorithm>
#include <cmath>

namespace KNN_800 {

using AkCommon_820::AkStatus;

namespace {

// A value as a category code: truncated toward zero; -1 for anything that is no code below n.
int AsCode(double value, int categoryCount) {
    // The negated test also catches NaN, for which the comparison is false, and the range is
    // checked before the cast because converting an out-of-range double to int is undefined. With
    // 3 categories, 2.9 gives 2 and 3.0 gives -1.
    if (!(value >= 0.0) || value >= static_cast<double>(categoryCount)) return -1;
    return static_cast<int>(value);
}

} // namespace

// The caller owns the returned object. Category counts go unused for a continuous target, and the
// function goes unused for a categorical one.
KNNPredictionSummary* KNNPredictionSummary::CreatePredictionSummary(bool continuous,
                                                                    KNNConst_800::ComputePredValFunc function,
                                                                    int targetField, int fieldCount,
                                                                    const std::vector<int>* categoryCounts,
                                                                    const std::vector<const double*>& rows) {
    if (continuous) return new KNNContPredictionSummary(targetField, fieldCount, function, rows);
    return new KNNCatPredictionSummary(targetField, fieldCount, categoryCounts, rows);
}

// The two buffers are sized from fCategoryCount, which therefore has to be declared before them.
// Null counts give zero categories. Only the address of rows is kept, so the vector must outlive
// the summary.
KNNCatPredictionSummary::KNNCatPredictionSummary(int targetField, int fieldCount,
                                                 const std::vector<int>* categoryCounts,
                                                 const std::vector<const double*>& rows)
    : fCategoryCount(categoryCounts != nullptr ? static_cast<int>(categoryCounts->size()) : 0),
      fTargetField(targetField),
      fCaseCount(static_cast<int>(rows.size())),
      fpCategoryCounts(categoryCounts),
      fpRows(&rows),
      fvOutput(static_cast<size_t>(fCategoryCount) + 1, 0.0),
      fvVotes(static_cast<size_t>(fCategoryCount), 0),
      fFieldCount(fieldCount) {
    fvClassified.reserve(rows.size());
}

int KNNCatPredictionSummary::ObservedCode(const double* values) const {
    return AsCode(values[fTargetField], fCategoryCount);
}

int KNNCatPredictionSummary::GetClassification(const KNNMinKValues& neighbours, bool withProbabilities) {
    std::fill(fvVotes.begin(), fvVotes.end(), 0);
    const std::vector<KNNMKnode>& nodes = neighbours.GetNodes();
    const int active = neighbours.GetActiveNum();
    for (int i = 0; i < active; ++i) {
        const int code = AsCode((*fpRows)[static_cast<size_t>(nodes[static_cast<size_t>(i)].row)][fTargetField],
                                fCategoryCount);
        // A neighbour whose target is no valid code casts no vote, yet still counts in the
        // denominator below.
        if (code >= 0) ++fvVotes[static_cast<size_t>(code)];
    }
    // Most votes; among equal votes the larger training count; among those the lowest code
    // (a later code replaces the choice only when strictly better).
    int best = 0;
    for (int c = 1; c < fCategoryCount; ++c) {
        const int votes = fvVotes[static_cast<size_t>(c)];
        const int bestVotes = fvVotes[static_cast<size_t>(best)];
        if (votes > bestVotes ||
            (votes == bestVotes && (*fpCategoryCounts)[static_cast<size_t>(c)] >
                                       (*fpCategoryCounts)[static_cast<size_t>(best)]))
            best = c;
    }
    // Adding 1 to each count keeps a category without votes above zero: votes 3, 2, 0 from 5
    // neighbours give 4/8, 3/8 and 1/8.
    if (withProbabilities) {
        const double denominator = static_cast<double>(active + fCategoryCount);
        for (int c = 0; c < fCategoryCount; ++c)
            fvOutput[static_cast<size_t>(c)] = (fvVotes[static_cast<size_t>(c)] + 1.0) / denominator;
    }
    return best;
}

const std::vector<double>* KNNCatPredictionSummary::Predict(const double*, KNNMinKValues& neighbours) {
    fvOutput.resize(static_cast<size_t>(fCategoryCount) + 1);
    fvOutput[static_cast<size_t>(fCategoryCount)] = GetClassification(neighbours, true);
    return &fvOutput;
}

// The buffer holds the category probabilities for the full count, then the class for k = 1 up to
// the active count. With 2 categories and 4 neighbours, indexes 0 and 1 are probabilities and 2 to
// 5 are classes.
const std::vector<double>* KNNCatPredictionSummary::PredictForEachK(const double* values, KNNMinKValues& neighbours) {
    const int active = neighbours.GetActiveNum();
    fvOutput.resize(static_cast<size_t>(fCategoryCount + active));
    for (int k = 1; k < active; ++k) {
        neighbours.SetActiveNum(k);
        fvOutput[static_cast<size_t>(fCategoryCount + k - 1)] = GetClassification(neighbours, false);
    }
    neighbours.SetActiveNum(active);
    if (active == 0) return &fvOutput;
    const int predicted = GetClassification(neighbours, true);
    fvOutput[static_cast<size_t>(fCategoryCount + active - 1)] = predicted;
    const int observed = ObservedCode(values);
    // These pairs feed GetConfusionMatrix, so running the same row twice without Clear would count
    // it twice; a row with no valid observed code is left out.
    if (observed >= 0) fvClassified.emplace_back(observed, predicted);
    return &fvOutput;
}

// For a categorical target the accumulated value is the number of hits, not of errors: 8 hits in
// 10 cases give 0.2.
double KNNCatPredictionSummary::GetFinalError(double hits) const {
    return 1.0 - hits / static_cast<double>(fCaseCount);
}

AkStatus KNNCatPredictionSummary::AccumulateError(const double* values, const std::vector<double>& prediction,
                                                  double& accumulated) {
    if (!prediction.empty() && std::trunc(values[fTargetField]) == std::trunc(prediction.back())) accumulated += 1.0;
    return AkStatus();
}

void KNNCatPredictionSummary::GetConfusionMatrix(std::vector<std::vector<int>>& out) const {
    out.assign(static_cast<size_t>(fCategoryCount), std::vector<int>(static_cast<size_t>(fCategoryCount), 0));
    for (const auto& [observed, predicted] : fvClassified)
        ++out[static_cast<size_t>(observed)][static_cast<size_t>(predicted)];
}

void KNNCatPredictionSummary::Clear() { fvClassified.clear(); }

KNNContPredictionSummary::KNNContPredictionSummary(int targetField, int fieldCount,
                                                   KNNConst_800::ComputePredValFunc function,
                                                   const std::vector<const double*>& rows)
    : fTargetField(targetField),
      fMedian(function == KNNConst_800::Median),
      fpRows(&rows),
      fvOutput(1, 0.0),
      fFieldCount(fieldCount) {}

double KNNContPredictionSummary::Compute(const KNNMinKValues& neighbours, int count) {
    const std::vector<KNNMKnode>& nodes = neighbours.GetNodes();
    if (count <= 0) return 0.0;
    if (!fMedian) {
        double sum = 0.0;
        for (int i = 0; i < count; ++i)
            sum += (*fpRows)[static_cast<size_t>(nodes[static_cast<size_t>(i)].row)][fTargetField];
        return sum / count;
    }
    // The scratch buffer only grows, so entries past count may be left from an earlier call and
    // the sort must stop at count.
    if (fvSorted.size() < static_cast<size_t>(count)) fvSorted.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        fvSorted[static_cast<size_t>(i)] = (*fpRows)[static_cast<size_t>(nodes[static_cast<size_t>(i)].row)][fTargetField];
    std::sort(fvSorted.begin(), fvSorted.begin() + count);
    // For the sorted values 1, 3, 7, 9 middle is 2, giving (3 + 7) / 2 = 5; for five values index
    // 2 is the median itself.
    const size_t middle = static_cast<size_t>(count / 2);
    if (count % 2 == 1) return fvSorted[middle];
    return (fvSorted[middle - 1] + fvSorted[middle]) / 2.0;
}

const std::vector<double>* KNNContPredictionSummary::Predict(const double*, KNNMinKValues& neighbours) {
    fvOutput.resize(1);
    fvOutput[0] = Compute(neighbours, neighbours.GetActiveNum());
    return &fvOutput;
}

const std::vector<double>* KNNContPredictionSummary::PredictForEachK(const double*, KNNMinKValues& neighbours) {
    const int active = neighbours.GetActiveNum();
    fvOutput.resize(static_cast<size_t>(active));
    // Each prefix is summarised on its own, as the active count k would give it.
    for (int k = 1; k <= active; ++k) {
        neighbours.SetActiveNum(k);
        fvOutput[static_cast<size_t>(k - 1)] = Compute(neighbours, k);
    }
    neighbours.SetActiveNum(active);
    return &fvOutput;
}

AkStatus KNNContPredictionSummary::AccumulateError(const double* values, const std::vector<double>& prediction,
                                                   double& accumulated) {
    if (prediction.empty()) return AkStatus();
    const double difference = prediction.back() - values[fTargetField];
    // The overflow test comes before the square is added, so a failing row leaves the sum
    // unchanged.
    if (KNNSquareOverflows(difference)) return KNNStatus::Error(KNNStatus::kPredictionErrorOverflow);
    accumulated += difference * difference;
    return AkStatus();
}

} // namespace KNN_800

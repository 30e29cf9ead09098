/*
 * Measures how well one feature predicts a target, as a power value and as a p-value. Two
 * statistics collect what is needed while records are read: a binned count table for a categorical
 * target with a scale feature, and running cross products for two scale fields. The calculator
 * then picks a formula from the two measurement levels and turns the collected statistic into a
 * squared correlation, a share of explained variation or a chi-square based association. The
 * p-value class works from finished summaries alone, with an F test for a scale target and
 * chi-square tests on iteratively fitted tables for a categorical one.
 */
#include "prepfit/statistics/ADPPredictivePower.h"

#include "prepfit/component/ADPStatus.h"
#include "prepfit/fields/ADPVariableHandleList.h"
#include "prepfit/statistics/ADPUnivariate.h"

#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"

#include <algorithm>
#include <cmath>

using AkCommon_820::AkStatus;
using AkCommon_820::RawData;
using AkCommon_820::RawRecord;
namespace Status = AkADP_8_0_0::ADPStatus;

// Computes Cramer's V, from 0 for no association to 1 for a perfect one. The table [[10, 0], [0,
// 10]] with n = 20 expects 5 in each cell, so x2 = 4 * 25 / 5 = 20, k = 1 and the result is 1. The
// first row sets the number of columns; cells missing from a shorter row count as 0.
double CalculatePPCatTargetCat(double n, const std::vector<std::vector<double>>& counts) {
    if (counts.empty() || !(n > 0.0)) return 0.0;
    const size_t rows = counts.size();
    const size_t columns = counts[0].size();
    std::vector<double> rowTotals(rows, 0.0);
    std::vector<double> columnTotals(columns, 0.0);
    for (size_t i = 0; i < rows; ++i) {
        for (size_t j = 0; j < columns && j < counts[i].size(); ++j) {
            rowTotals[i] += counts[i][j];
            columnTotals[j] += counts[i][j];
        }
    }
    // Categories without records must not raise the divisor. A third, empty row in a 2 by 2 table
    // leaves k at min(2, 3 - 1) - 1 = 1, and the result does not change.
    const long emptyRows = std::count(rowTotals.begin(), rowTotals.end(), 0.0);
    const long emptyColumns = std::count(columnTotals.begin(), columnTotals.end(), 0.0);
    double x2 = 0.0;
    for (size_t i = 0; i < rows; ++i) {
        for (size_t j = 0; j < columns && j < counts[i].size(); ++j) {
            const double e = columnTotals[j] * rowTotals[i] / n;
            // The expected count is 0 just where a row or column is empty; skipping the cell
            // avoids 0/0.
            if (e != 0.0) x2 += (counts[i][j] - e) * (counts[i][j] - e) / e;
        }
    }
    const long k = std::min(static_cast<long>(columns) - emptyColumns, static_cast<long>(rows) - emptyRows) - 1;
    return k > 0 ? std::sqrt(x2 / (static_cast<double>(k) * n)) : 0.0;
}

namespace ADPStatistic_8_0_0 {

using AkADP_8_0_0::ADPSettings;

namespace {
// One provisional-means update of a cross product of (first, second) with weight w.
void UpdateCrossProduct(double& weightSum, double& cross, double& firstMean, double& secondMean,
                        double first, double second, double w) {
    weightSum += w;
    // Uses the means from before this record but the weight sum that includes it, so the order of
    // the four updates matters. The pairs (1, 2) and (3, 6) with weight 1, starting from zeros,
    // add 0 and then (1 - 1/2) * 4 * 2 = 4, the cross product about the means 2 and 4.
    cross += (w - w * w / weightSum) * (second - secondMean) * (first - firstMean);
    secondMean += (second - secondMean) * w / weightSum;
    firstMean += (first - firstMean) * w / weightSum;
}
} // namespace

// ---- ADPBivarCatTargetContPredictivePower --------------------------------------------------

ADPBivarCatTargetContPredictivePower::ADPBivarCatTargetContPredictivePower(const ADPSettings& settings, int featureIndex, int targetIndex)
    : ADPStatistics(settings, BivariateCatTargetContPredictivePower), fFeatureIndex(featureIndex), fTargetIndex(targetIndex) {}

// Prepares the table and must succeed before DoStatistics is called. The feature gets as many
// equally wide bins as the target has categories, so the count table is square.
AkStatus ADPBivarCatTargetContPredictivePower::SetUnivarStatistics(ADPStatistics* feature, ADPStatistics* target) {
    const auto* cont = dynamic_cast<const ADPUnivarCont*>(feature);
    if (cont == nullptr) {
        fStatus = Status::Error(Status::kWrongClass);
        return fStatus;
    }
    fStatus = ExtractCatsInfo(target, fTargetText, fvStringTargetCats, fvNumericTargetCats, fTargetCount);
    if (fStatus.IsError()) return fStatus;
    fBinCount = fTargetCount;
    fvUpperBounds.assign(fBinCount, 0.0);
    const double width = (cont->GetMax() - cont->GetMin()) / static_cast<double>(fBinCount);
    for (unsigned long i = 0; i < fBinCount; ++i) fvUpperBounds[i] = cont->GetMin() + static_cast<double>(i + 1) * width;
    // Raising the last bound makes sure the maximum itself finds a bin despite rounding. Minimum
    // 0, maximum 9 and three categories give the bounds 3, 6 and 10.
    if (fBinCount > 0) fvUpperBounds[fBinCount - 1] = cont->GetMax() + 1.0;
    fvCounts.assign(fBinCount, std::vector<double>(fTargetCount, 0.0));
    return fStatus;
}

AkStatus ADPBivarCatTargetContPredictivePower::DoStatistics(const RawRecord& record) {
    const RawData& feature = record[fFeatureIndex];
    const RawData& target = record[fTargetIndex];
    if (feature.missing || target.missing) return fStatus;
    // Starts at an index past the last bin, so a feature of an unsuitable type, such as a string,
    // is rejected by the range check below.
    size_t bin = fBinCount;
    if (feature.storageType >= kStorageInteger && feature.storageType <= kStorageTimestamp && feature.storageType != kStorageString) {
        const double x = NumberOf(feature);
        // A value within the tolerance of a bound belongs to the lower bin: with bounds 3, 6 and
        // 10, a 3 goes to bin 0 and a 4 to bin 1. Anything below the minimum also ends in bin 0.
        bin = 0;
        while (bin < fBinCount && !(std::fabs(x - fvUpperBounds[bin]) < kBoundTolerance || x < fvUpperBounds[bin])) ++bin;
    }
    const int t = IndexInCats(target, fvStringTargetCats, fvNumericTargetCats);
    if (bin >= fBinCount || t < 0 || static_cast<unsigned long>(t) >= fTargetCount) {
        fStatus = Status::Error(Status::kValueOutOfRange);
        return fStatus;
    }
    const double f = FrequencyWeight(record);
    // The table and the total must grow by the same amount, because the total later serves as n
    // for the expected counts. Analysis weights play no part here.
    fvCounts[bin][t] += f;
    fNumberOfValid += f;
    return fStatus;
}

// Nothing is left to derive: the calculator reads the count table and the total as they stand.
AkStatus ADPBivarCatTargetContPredictivePower::CollectStatisticInfo() {
    fInfoCollected = true;
    return fStatus;
}

// ---- ADPBivarContTargetContPredictivePower -------------------------------------------------

ADPBivarContTargetContPredictivePower::ADPBivarContTargetContPredictivePower(const ADPSettings& settings, int featureIndex, int targetIndex)
    : ADPStatistics(settings, BivariateContTargetContPredictivePower), fFeatureIndex(featureIndex), fTargetIndex(targetIndex) {}

AkStatus ADPBivarContTargetContPredictivePower::DoStatistics(const RawRecord& record) {
    const RawData& feature = record[fFeatureIndex];
    if (feature.missing) return fStatus;
    if (!IsIntegerOrReal(feature)) {
        fStatus = Status::Error(Status::kUnusableValueType);
        return fStatus;
    }
    const RawData& target = record[fTargetIndex];
    // Both fields must be present before anything is added, so variance and covariance rest on the
    // same records.
    if (target.missing) return fStatus;
    if (!IsIntegerOrReal(target)) {
        fStatus = Status::Error(Status::kUnusableValueType);
        return fStatus;
    }
    const double f = FrequencyWeight(record);
    const double w = f * AnalysisWeight(record);
    const double x = NumberOf(feature);
    const double y = NumberOf(target);
    fCounters[0] += f;
    // Passing x twice turns the cross product into the feature's sum of squares. The two means
    // need separate storage even though they hold the same value; a shared one would be moved
    // twice per record.
    UpdateCrossProduct(fWeightSums[0], fCrossProducts[0], fFirstMeans[0], fSecondMeans[0], x, x, w);
    fCounters[1] += f;
    UpdateCrossProduct(fWeightSums[1], fCrossProducts[1], fFirstMeans[1], fSecondMeans[1], x, y, w);
    return fStatus;
}

// Needs the target variance that SetStatisticInfo supplies, since only the feature variance and
// the covariance are summed here. The divisors are record counts minus 1, not weight sums. A
// covariance of 3 with variances 4 and 9 gives 3 / 6 = 0.5; a variance that is not positive gives
// 0.
AkStatus ADPBivarContTargetContPredictivePower::CollectStatisticInfo() {
    fFeatureVariance = fCounters[0] > 1.0 ? fCrossProducts[0] / (fCounters[0] - 1.0) : 0.0;
    fCovariance = fCounters[1] > 1.0 ? fCrossProducts[1] / (fCounters[1] - 1.0) : 0.0;
    fCorrelation = (fFeatureVariance > 0.0 && fTargetVariance > 0.0)
        ? fCovariance / std::sqrt(fFeatureVariance * fTargetVariance) : 0.0;
    fInfoCollected = true;
    return fStatus;
}

// Takes over results already computed for a group of scale fields. The target must belong to that
// group. If the feature does too, its correlation is copied and the statistic counts as collected;
// otherwise only the target variance is set and the records still have to be read.
AkStatus ADPBivarContTargetContPredictivePower::SetStatisticInfo(const ADPStatistics* other) {
    if (other == nullptr || other->GetStatisticsType() != BivariateContCont) {
        fStatus = Status::Error(Status::kStatisticMismatch);
        return fStatus;
    }
    const auto* pairs = dynamic_cast<const ADPBivarContCont*>(other);
    if (pairs == nullptr) {
        fStatus = Status::Error(Status::kWrongClass);
        return fStatus;
    }
    const std::vector<int>& indexes = pairs->GetVariableIndex();
    const auto target = std::find(indexes.begin(), indexes.end(), fTargetIndex);
    if (target == indexes.end()) {
        fStatus = Status::Error(Status::kStatisticMismatch);
        return fStatus;
    }
    // A field's position in the index list is also its row and column in the matrices: with
    // indexes 4, 7, 9 and target 7, i is 1.
    const int i = static_cast<int>(target - indexes.begin());
    fTargetVariance = pairs->GetCovarianceSymMatrix().GetElem(i, i);
    const auto feature = std::find(indexes.begin(), indexes.end(), fFeatureIndex);
    if (feature != indexes.end()) {
        fCorrelation = pairs->GetCorrelationSymMatrix().GetElem(i, static_cast<int>(feature - indexes.begin()));
        fInfoCollected = true;
    }
    return fStatus;
}

// ---- ADPPredictivePowerCalculator ---------------------------------------------------------

AkStatus ADPPredictivePowerCalculator::Calculate(AkADP_8_0_0::ADPVariableHandleInfo* feature,
                                                 AkADP_8_0_0::ADPVariableHandleInfo* target) {
    // On any error fValue keeps what it held before, so check the status before reading it.
    if (feature == nullptr || target == nullptr) return fStatus = Status::Error(Status::kMissingItem);
    const ADPStatistics* statistics = feature->GetPredictivePowerStatistics();
    // The helper names give the target's level first and the feature's second:
    // CalculateContTargetCat handles a scale target with a categorical feature. Each helper casts
    // to the statistic class it needs and fails with kWrongClass on a null pointer or another
    // class.
    if (target->IsScaleVariable()) {
        return feature->IsScaleVariable() ? CalculateContTargetCont(statistics) : CalculateContTargetCat(statistics);
    }
    return feature->IsScaleVariable() ? CalculateCatTargetCont(statistics) : CalculateCatTargetCat(statistics);
}

AkStatus ADPPredictivePowerCalculator::CalculateContTargetCont(const ADPStatistics* statistics) {
    const auto* s = dynamic_cast<const ADPBivarContTargetContPredictivePower*>(statistics);
    if (s == nullptr) return fStatus = Status::Error(Status::kWrongClass);
    // Squaring drops the direction: correlations of 0.5 and -0.5 both give 0.25.
    fValue = s->GetCorrelation() * s->GetCorrelation();
    return fStatus = AkStatus();
}

AkStatus ADPPredictivePowerCalculator::CalculateContTargetCat(const ADPStatistics* statistics) {
    const auto* s = dynamic_cast<const ADPBivarContTargetCat*>(statistics);
    if (s == nullptr) return fStatus = Status::Error(Status::kWrongClass);
    const ADPBivarInfoContCat& info = s->GetStatisticsInfo();
    double within = 0.0;
    // Sums the target's variation inside the feature's categories. With 4 and 6 inside two
    // categories and 40 in total, the power is 1 - 10 / 40 = 0.75.
    for (const MMNWInfo& category : info.GetMMNWInfo()) within += category.M2;
    // A target without variation has nothing to explain.
    fValue = info.GetMX2() != 0.0 ? 1.0 - within / info.GetMX2() : 0.0;
    return fStatus = AkStatus();
}

AkStatus ADPPredictivePowerCalculator::CalculateCatTargetCont(const ADPStatistics* statistics) {
    const auto* s = dynamic_cast<const ADPBivarCatTargetContPredictivePower*>(statistics);
    if (s == nullptr) return fStatus = Status::Error(Status::kWrongClass);
    fValue = CalculatePPCatTargetCat(s->GetNumberOfValid(), s->GetNIJ());
    return fStatus = AkStatus();
}

AkStatus ADPPredictivePowerCalculator::CalculateCatTargetCat(const ADPStatistics* statistics) {
    const auto* s = dynamic_cast<const ADPBivarCatTargetCat*>(statistics);
    if (s == nullptr) return fStatus = Status::Error(Status::kWrongClass);
    const ADPBivarInfoCatCat& info = s->GetStatisticsInfo();
    std::vector<std::vector<double>> rows(info.GetCells().size());
    // Copies the counts into a plain table with one row per feature category, the shape the shared
    // function expects.
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = info.GetCells()[i].NIJ;
    fValue = CalculatePPCatTargetCat(info.GetNumberOfValid(), rows);
    return fStatus = AkStatus();
}

// ---- ADPPValueCatFeature ------------------------------------------------------------------

double ADPPValueCatFeature::Calculate(const ADPBivarInfoContCat& info) {
    // One-way analysis of variance: variation between the category means is compared with
    // variation inside the categories. Three categories and 30 records give 2 and 27 degrees of
    // freedom.
    const double r = static_cast<double>(info.GetNumberOfCats());
    const double g = info.CalculateMean();
    double ssb = 0.0;
    double n = 0.0;
    double ssw = 0.0;
    for (const MMNWInfo& k : info.GetMMNWInfo()) {
        ssb += k.W * (k.mean - g) * (k.mean - g);
        n += k.N;
        ssw += k.M2;
    }
    // The F ratio divides by ssw, so practically no variation inside the categories returns 0
    // before the ratio is formed.
    if (std::fabs(ssw) < kNoVariation) return 0.0;
    const double df1 = r - 1.0;
    const double df2 = n - r;
    // Without degrees of freedom there is no F distribution to consult.
    const double p = (df1 > 0.0 && df2 > 0.0)
        ? ReVero_820::AkDistFun::SigF((ssb / df1) / (ssw / df2), df1, df2)
        : AkCommon_820::AkMV::Missing();
    if (AkCommon_820::AkMV::IsMissing(p)) {
        fStatus = Status::Error(Status::kComputationFailed);
        // A probability cannot be negative, so -1 marks a failure; fStatus holds the reason.
        return -1.0;
    }
    return p;
}

double ADPPValueCatFeature::AccumulateNIJ(const ADPBivarInfoCatCat& info, int index, bool row) {
    const std::vector<NWNInfo>& cells = info.GetCells();
    double total = 0.0;
    // Must come before the cast to size_t, which would turn a negative index into a huge one.
    if (index < 0) return 0.0;
    if (row) {
        if (static_cast<size_t>(index) >= cells.size()) return 0.0;
        for (double v : cells[index].NIJ) total += v;
        return total;
    }
    for (const NWNInfo& r : cells) {
        if (static_cast<size_t>(index) < r.NIJ.size()) total += r.NIJ[index];
    }
    return total;
}

double ADPPValueCatFeature::AccumulateWj(const ADPBivarInfoCatCat& info, int index) {
    double total = 0.0;
    if (index < 0) return 0.0;
    for (const NWNInfo& r : info.GetCells()) {
        if (static_cast<size_t>(index) < r.WIJ.size()) total += r.WIJ[index];
    }
    return total;
}

int ADPPValueCatFeature::RescaleTargetOrder(const ADPBivarInfoCatCat& info, int j) {
    const int last = static_cast<int>(info.GetTargetNumberOfCats()) - 1;
    // Integer division spreads the categories over 0 to 100 and drops fractions: four categories
    // score 0, 33, 66 and 100. A single category scores 0, which avoids dividing by 0.
    return last > 0 ? 100 * j / last : 0;
}

AkStatus ADPPValueCatFeature::CalculateWijandInitializeMm(const ADPBivarInfoCatCat& info) {
    const size_t rows = info.GetFeatureNumberOfCats();
    const size_t columns = info.GetTargetNumberOfCats();
    const std::vector<NWNInfo>& cells = info.GetCells();
    // The fitting loops index cells without checking, so the table's shape is verified here and
    // for each row below.
    if (cells.size() != rows) return Status::Error(Status::kStatisticMismatch);
    fvMeanWeights.assign(rows, std::vector<double>(columns, 1.0));
    fvM.assign(rows, std::vector<double>(columns, 1.0));
    fvRowTotals.assign(rows, 0.0);
    fvColumnTotals.assign(columns, 0.0);
    for (size_t i = 0; i < rows; ++i) {
        if (cells[i].NIJ.size() != columns || cells[i].WIJ.size() != columns) return Status::Error(Status::kStatisticMismatch);
        for (size_t j = 0; j < columns; ++j) {
            const double n = cells[i].NIJ[j];
            // Average weight per record in the cell: 4 records with total weight 6 give 1.5 and a
            // starting fit of 1 / 1.5. Later steps divide by it, so empty cells and zero weights
            // get 1.
            double w = n > 0.0 ? cells[i].WIJ[j] / n : 1.0;
            if (w == 0.0) w = 1.0;
            fvMeanWeights[i][j] = w;
            fvM[i][j] = 1.0 / w;
            fvRowTotals[i] += n;
            fvColumnTotals[j] += n;
        }
    }
    // Factors of 1 match the starting fit in fvM, which CalculateAlpha relies on.
    fvAlpha.assign(rows, 1.0);
    fvBeta.assign(columns, 1.0);
    fvGamma.assign(rows, 1.0);
    return AkStatus();
}

// Scales each row factor by observed over fitted total: 30 observed against 20 fitted multiplies
// it by 1.5. This is right only while fvM was built from the current factors, so callers must
// refresh fvM after each round.
void ADPPValueCatFeature::CalculateAlpha(const ADPBivarInfoCatCat&) {
    for (size_t i = 0; i < fvAlpha.size(); ++i) {
        double fitted = 0.0;
        for (double m : fvM[i]) fitted += m;
        // An empty row has nothing fitted once its factor is 0; it stays 0 instead of 0/0.
        if (fitted != 0.0) fvAlpha[i] *= fvRowTotals[i] / fitted;
    }
}

// Fits the table expected when feature and target are independent, by matching row and column
// totals in turn. With unit weights, row totals 10 and 20 and column totals 15 and 15, the first
// round gives rows of 5, 5 and 10, 10, and the second changes nothing.
AkStatus ADPPValueCatFeature::CalculateMm1(const ADPBivarInfoCatCat& info) {
    const size_t rows = fvAlpha.size();
    const size_t columns = fvBeta.size();
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        CalculateAlpha(info);
        for (size_t j = 0; j < columns; ++j) {
            double fitted = 0.0;
            for (size_t i = 0; i < rows; ++i) fitted += fvAlpha[i] / fvMeanWeights[i][j];
            // The sum leaves out the old column factor, so the new one is assigned, not multiplied
            // in as for the rows.
            if (fitted != 0.0) fvBeta[j] = fvColumnTotals[j] / fitted;
        }
        double change = 0.0;
        for (size_t i = 0; i < rows; ++i) {
            for (size_t j = 0; j < columns; ++j) {
                const double m = fvAlpha[i] * fvBeta[j] / fvMeanWeights[i][j];
                change = std::max(change, std::fabs(m - fvM[i][j]));
                fvM[i][j] = m;
            }
        }
        // Stops once no cell moved by the tolerance or more. Reaching the iteration limit is not
        // reported; the last fit is used.
        if (change < kFitTolerance) break;
    }
    // Saved because CalculateMm2 overwrites fvM with its own fit.
    fvM0 = fvM;
    return AkStatus();
}

// Fits a model for ordered targets in which each row also has a factor fvGamma raised to the
// column's centred score. Rows can then lean towards low or high categories.
AkStatus ADPPValueCatFeature::CalculateMm2(const ADPBivarInfoCatCat& info) {
    const size_t rows = fvAlpha.size();
    const size_t columns = fvBeta.size();
    std::vector<double> centred(columns, 0.0);
    double weightSum = 0.0;
    double scoreSum = 0.0;
    for (size_t j = 0; j < columns; ++j) {
        const double w = AccumulateWj(info, static_cast<int>(j));
        weightSum += w;
        scoreSum += w * RescaleTargetOrder(info, static_cast<int>(j));
    }
    // Scores are centred on their weighted mean: scores 0, 50, 100 with weights 1, 1, 2 have mean
    // 62.5 and become -62.5, -12.5 and 37.5.
    const double meanScore = weightSum != 0.0 ? scoreSum / weightSum : 0.0;
    for (size_t j = 0; j < columns; ++j) centred[j] = RescaleTargetOrder(info, static_cast<int>(j)) - meanScore;
    // The fit and all factors restart together; leftovers from CalculateMm1 would break the match
    // that CalculateAlpha needs.
    for (size_t i = 0; i < rows; ++i) {
        for (size_t j = 0; j < columns; ++j) fvM[i][j] = 1.0 / fvMeanWeights[i][j];
    }
    std::fill(fvAlpha.begin(), fvAlpha.end(), 1.0);
    std::fill(fvBeta.begin(), fvBeta.end(), 1.0);
    std::fill(fvGamma.begin(), fvGamma.end(), 1.0);
    std::vector<double> fitted(columns, 0.0);
    for (int iteration = 0; iteration < kMaxIterations; ++iteration) {
        CalculateAlpha(info);
        for (size_t j = 0; j < columns; ++j) {
            double sum = 0.0;
            for (size_t i = 0; i < rows; ++i) sum += fvAlpha[i] * std::pow(fvGamma[i], centred[j]) / fvMeanWeights[i][j];
            if (sum != 0.0) fvBeta[j] = fvColumnTotals[j] / sum;
        }
        const std::vector<NWNInfo>& cells = info.GetCells();
        for (size_t i = 0; i < rows; ++i) {
            double a = 0.0;
            double d = 0.0;
            for (size_t j = 0; j < columns; ++j) {
                fitted[j] = fvAlpha[i] * fvBeta[j] * std::pow(fvGamma[i], centred[j]) / fvMeanWeights[i][j];
                a += (cells[i].NIJ[j] - fitted[j]) * centred[j];
                d += centred[j] * centred[j] * fitted[j];
            }
            // Multiplies the row's factor by a correction from its score-weighted residuals: a =
            // 50 and d = 1000 give 1.05. A step that would make the factor zero or negative is
            // skipped, since a negative base with a fractional exponent is not a number.
            if (d != 0.0 && 1.0 + a / d > 0.0) fvGamma[i] *= 1.0 + a / d;
        }
        double change = 0.0;
        for (size_t i = 0; i < rows; ++i) {
            for (size_t j = 0; j < columns; ++j) {
                const double m = std::pow(fvGamma[i], centred[j]) * fvAlpha[i] * fvBeta[j] / fvMeanWeights[i][j];
                change = std::max(change, std::fabs(m - fvM[i][j]));
                fvM[i][j] = m;
            }
        }
        if (change < kFitTolerance) break;
    }
    fvM1 = fvM;
    return AkStatus();
}

// Fits the independence table first because both tests compare against it. Failures return -1 with
// the reason in fStatus, which each call sets afresh.
double ADPPValueCatFeature::Calculate(const ADPBivarInfoCatCat& info, bool ordinal) {
    fStatus = CalculateWijandInitializeMm(info);
    if (fStatus.IsError()) return -1.0;
    fStatus = CalculateMm1(info);
    if (fStatus.IsError()) return -1.0;
    const size_t rows = fvAlpha.size();
    const size_t columns = fvBeta.size();
    double statistic = 0.0;
    double df = 0.0;
    if (!ordinal) {
        for (size_t i = 0; i < rows; ++i) {
            for (size_t j = 0; j < columns; ++j) {
                const double m = fvM0[i][j];
                const double n = info.GetCells()[i].NIJ[j];
                // Pearson's statistic against the independence fit; 12 records where 10 are
                // expected add 4 / 10 = 0.4.
                if (m != 0.0) statistic += (n - m) * (n - m) / m;
            }
        }
        // A 3 by 4 table has 2 * 3 = 6 degrees of freedom.
        df = (static_cast<double>(rows) - 1.0) * (static_cast<double>(columns) - 1.0);
    } else {
        // Scores need two target categories; one has no degrees of freedom, as in Pearson's test.
        if (columns < 2) {
            fStatus = Status::Error(Status::kComputationFailed);
            return -1.0;
        }
        fStatus = CalculateMm2(info);
        if (fStatus.IsError()) return -1.0;
        for (size_t i = 0; i < rows; ++i) {
            for (size_t j = 0; j < columns; ++j) {
                const double m0 = fvM0[i][j];
                const double m1 = fvM1[i][j];
                // Likelihood ratio between the two fits; the observed counts enter only through
                // them. The test keeps the division and the logarithm defined, and skipped cells
                // add nothing.
                if (m0 != 0.0 && m1 / m0 > 0.0) statistic += m1 * std::log(m1 / m0);
            }
        }
        statistic *= 2.0;
        // The ordered model adds one factor per row, of which one is redundant, so three rows give
        // 2 degrees of freedom whatever the number of columns.
        df = static_cast<double>(rows) - 1.0;
    }
    const double p = ReVero_820::AkDistFun::SigChi(statistic, df);
    if (AkCommon_820::AkMV::IsMissing(p)) {
        fStatus = Status::Error(Status::kComputationFailed);
        return -1.0;
    }
    return p;
}

} // namespace ADPStatistic_8_0_0

/*
 * Computes the test behind a p-value for a chosen list of predictor categories: chi-square for a
 * nominal target, a comparison of two fitted models for an ordinal one, and an F test for a
 * continuous one. Each method object points at statistics owned elsewhere and stores the outcome
 * of its latest run. Categories therefore have to be chosen before the statistics are fetched, and
 * each new choice overwrites the previous outcome. Merges made in the statistics between two runs
 * are picked up by the next run.
 */
#include "chaidgrow/PValueMethods.h"

#include <cmath>

#include "treecache/ChiSquareTable.h"
#include "treecache/RegTargetStats.h"

namespace chaid_800 {

namespace {

// 1 for a statistic of exactly 0, else the chi-square upper tail.
double ChiSquarePValue(double statistic, double df) {
    // A zero statistic means no difference at all, and answering it here avoids a table lookup,
    // for example when a single category gives df = 0.
    return statistic == 0.0 ? 1.0 : ChiSquareTable::GetPValue(statistic, df);
}

// The expected count of cell (i, j) from the margins.
struct Margins {
    std::vector<double> rows, cols;
    double total = 0.0;
};

Margins MarginsOf(const ContingencyTable& t, const std::vector<int>& deps, const std::vector<int>& list) {
    Margins m;
    // Row totals are restricted to the listed categories, so the expected counts belong to the
    // sub-table under test and not to the whole table.
    for (int dep : deps) m.rows.push_back(t.GetDepMarginalTotal(dep, &list));
    for (int pred : list) m.cols.push_back(t.GetPredMarginalTotal(pred));
    m.total = t.GetMarginalTotal(&list);
    return m;
}

} // namespace

// Sums (n - e)^2 / e over the cells. A count of 12 where 10 is expected adds 4 / 10 = 0.4.
double ComputePearsonChiSquare(const ContingencyTable& t, const std::vector<int>& list,
                               const LightContingencyTable* expected) {
    const std::vector<int> deps = t.GetDependentValues(nullptr);
    const Margins mg = expected ? Margins() : MarginsOf(t, deps, list);
    double chi = 0.0;
    for (size_t i = 0; i < deps.size(); ++i)
        for (size_t j = 0; j < list.size(); ++j) {
            const double n = t.GetCellValue(deps[i], list[j]);
            // The observed table is read by category code, but the expected one by position. It
            // must therefore have been built from the same list in the same order.
            const double e = expected ? expected->GetCellValue(static_cast<int>(i), static_cast<int>(j))
                                      : mg.rows[i] * mg.cols[j] / mg.total;
            // The first condition prevents a division by zero.
            if (e != 0.0 && e != n) chi += (n - e) * (n - e) / e;
        }
    return chi;
}

// Sums o * ln(o / e) and doubles it. Given a fitted table, its values replace the observed counts,
// so the result measures how far one model is from another rather than how far the data are from a
// model.
double ComputeLRChiSquare(const ContingencyTable& t, const std::vector<int>& list,
                          const LightContingencyTable* expected, const LightContingencyTable* fitted) {
    const std::vector<int> deps = t.GetDependentValues(nullptr);
    const Margins mg = expected ? Margins() : MarginsOf(t, deps, list);
    double chi = 0.0;
    for (size_t i = 0; i < deps.size(); ++i)
        for (size_t j = 0; j < list.size(); ++j) {
            const int ii = static_cast<int>(i), jj = static_cast<int>(j);
            const double o = fitted ? fitted->GetCellValue(ii, jj) : t.GetCellValue(deps[i], list[j]);
            const double e = expected ? expected->GetCellValue(ii, jj) : mg.rows[i] * mg.cols[j] / mg.total;
            // An empty cell adds nothing, as o * ln(o) tends to 0, and skipping it avoids log(0).
            // With o = 20 and e = 10 the term is 20 * ln 2, about 13.86.
            if (e != 0.0 && o != 0.0 && o != e) chi += o * std::log(o / e);
        }
    return 2.0 * chi;
}

// ---- nominal --------------------------------------------------------------------------------

NominalMethod::NominalMethod(const ClassificationStats& stats, const tree_800::ChaidSettings& settings)
    : fpData(new Data{&stats, &settings}) {}

void NominalMethod::UsePredictorValues(const std::vector<int>& list) {
    Data& d = *fpData;
    const ContingencyTable& freq = d.stats->GetFreqTable();
    // Stays null unless weighted expectations are in use, and the chi-square then falls back to
    // expected counts from the margins.
    std::unique_ptr<IndependenceCellFreq> expected;
    if (d.stats->GetWeightedExpectations())
        expected.reset(new IndependenceCellFreq(freq, d.stats->GetWeightTable(), list, d.settings->GetMaxIterations(),
                                                d.settings->GetTolerance()));
    const int kind = d.settings->GetChiSquareKind();
    // A kind other than 0 or 1 leaves the statistic at 0, which yields a p-value of 1.
    d.statistic = 0.0;
    if (kind == 1)
        d.statistic = LikelihoodRatioComp(freq, list, expected.get()).GetChiSquare();
    else if (kind == 0)
        d.statistic = PearsonChiSquareComp(freq, list, expected.get()).GetChiSquare();
    const double r = static_cast<double>(freq.GetDependentValues(&list).size());
    // Usual (rows - 1) * (columns - 1): 3 target values and 4 categories give 2 * 3 = 6.
    d.df = (r - 1.0) * (static_cast<double>(list.size()) - 1.0);
    d.pValue = ChiSquarePValue(d.statistic, d.df);
    d.computed = true;
}

void NominalMethod::UseAllCategories() { UsePredictorValues(fpData->stats->GetFreqTable().GetPredictorValues()); }

// df2 is not set for a chi-square test; CompareStatistics uses that to choose its tie-break.
AllStatistics NominalMethod::GetStatistics() const {
    AllStatistics s;
    s.statistic = fpData->statistic;
    s.df1 = fpData->df;
    s.pValue = fpData->pValue;
    return s;
}

// ---- ordinal --------------------------------------------------------------------------------

OrdinalMethod::OrdinalMethod(const ClassificationStats& stats, const std::vector<double>& scores,
                             const tree_800::ChaidSettings& settings)
    : fpData(new Data{&stats, &scores, &settings}) {}

// Fits a model with an effect per category and one with independence, and tests the gap between
// them. Both fits use the same list, so their cells match by position.
void OrdinalMethod::UsePredictorValues(const std::vector<int>& list) {
    Data& d = *fpData;
    const ContingencyTable& freq = d.stats->GetFreqTable();
    const ContingencyTable& weight = d.stats->GetWeightTable();
    const int maxIter = d.settings->GetMaxIterations();
    const double eps = d.settings->GetTolerance();
    const RowEffectsCellFreq rowEffects(freq, weight, list, *d.scores, maxIter, eps);
    const IndependenceCellFreq independence(freq, weight, list, maxIter, eps);
    d.statistic = ComputeLRChiSquare(freq, list, &independence, &rowEffects);
    // One extra parameter per category beyond the first, so 4 categories give 3. The number of
    // target values plays no part.
    d.df = static_cast<double>(list.size()) - 1.0;
    d.pValue = ChiSquarePValue(d.statistic, d.df);
    d.computed = true;
}

// Takes the groups from the index map, missing included, so merged categories appear once under
// their representative.
void OrdinalMethod::UseAllCategories() { UsePredictorValues(fpData->stats->GetPredictorValues(true)); }

AllStatistics OrdinalMethod::GetStatistics() const {
    AllStatistics s;
    s.statistic = fpData->statistic;
    s.df1 = fpData->df;
    s.pValue = fpData->pValue;
    return s;
}

// ---- regression -----------------------------------------------------------------------------

RegressionMethod::RegressionMethod(const RegressionStats& stats) : fpData(new Data{&stats}) {}

// Collects one set of target statistics per listed category and lets FValue compare the groups.
void RegressionMethod::UsePredictorValues(const std::vector<int>& list) {
    Data& d = *fpData;
    std::vector<statcom_800::RegTargetStats> groups;
    groups.reserve(list.size());
    for (int c : list)
        groups.push_back(c == d.stats->GetMissingValue() ? d.stats->GetMissingStats() : d.stats->GetCategoryStats(c));
    const statcom_800::FValue fv(groups);
    d.f = fv.GetF();
    d.pValue = fv.GetP();
    d.df1 = fv.GetDF1();
    d.df2 = fv.GetDF2();
    d.computed = true;
}

void RegressionMethod::UseAllCategories() {
    const RegressionStats& s = *fpData->stats;
    std::vector<int> list;
    for (size_t i = 0; i < s.GetNumCategoryStats(); ++i)
        if (!s.GetCategoryStats(static_cast<int>(i)).IsEmpty()) list.push_back(static_cast<int>(i));
    if (s.HasMissingStats()) list.push_back(s.GetMissingValue());
    UsePredictorValues(list);
}

AllStatistics RegressionMethod::GetStatistics() const {
    AllStatistics s;
    s.statistic = fpData->f;
    s.df1 = fpData->df1;
    // An F test has a second df, so both are passed on.
    s.df2 = fpData->df2;
    s.pValue = fpData->pValue;
    return s;
}

} // namespace chaid_800

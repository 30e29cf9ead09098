/*
 * Gathers per-node statistics of a predictor against the target classes and turns them into test
 * statistics. Nominal predictors fill a contingency table that yields a chi-squared value; ordered
 * ones keep a weight, mean and mean square per class that yield an F statistic. Records may come
 * one at a time through the Volatile views, or a whole column can be counted for many nodes by
 * CountNominalColumn and entered by ApplyNominalCounts. The views write into a statistics object
 * they do not create. Levene's test needs a second pass over the data, after the class means are
 * final.
 */
#include "questgrow/QuestPredStats.h"

#include <cmath>
#include <limits>

#include "treecache/MathUtils.h"
#include "treecommon/SystemMissing.h"
#include "treeutil/SkUtils.h"

// The count expected in a cell if row and column were independent. n must not be 0; GetChiSquared
// returns early in that case.
double GetCellFrequency(double a, double b, double n) { return a * b / n; }

namespace quest_800 {

namespace {
// A nominal value set may hold at most this many distinct values.
constexpr std::size_t kMaxDistinctValues = 127;
} // namespace

void QuestPredStats::Merge(const QuestPredStats& other) {
    fTargetValues.insert(other.fTargetValues.begin(), other.fTargetValues.end());
    fPredictorValues.insert(other.fPredictorValues.begin(), other.fPredictorValues.end());
}

// The value sets are joined whatever the other type is; the table is merged just when the other
// statistics are nominal too.
void QuestNominalPredStats::Merge(const QuestPredStats& other) {
    QuestPredStats::Merge(other);
    if (const auto* nom = dynamic_cast<const QuestNominalPredStats*>(&other)) fTable.Merge(nom->fTable);
}

// The bounds start reversed, so the first value recorded replaces both. Reserving adds no
// elements: the size stays 0 until Resize.
QuestOrdinalPredStats::QuestOrdinalPredStats(unsigned long)
    : fMinimum(std::numeric_limits<double>::max()), fMaximum(std::numeric_limits<double>::lowest()) {
    fWeights.reserve(30);
    fMeans.reserve(30);
    fSquares.reserve(30);
}

// k is the highest class index to hold, not a number of classes, hence the k + 1. Existing sums
// are kept and the vectors do not shrink.
void QuestOrdinalPredStats::Resize(unsigned long k) {
    if (fWeights.size() >= k + 1) return;
    fWeights.resize(k + 1, 0.0);
    fMeans.resize(k + 1, 0.0);
    fSquares.resize(k + 1, 0.0);
}

double QuestOrdinalPredStats::GetTotalWeight() const {
    double total = 0.0;
    for (double w : fWeights) total += w;
    return total;
}

void QuestOrdinalPredStats::Merge(const QuestPredStats& other) {
    QuestPredStats::Merge(other);
    const auto* ord = dynamic_cast<const QuestOrdinalPredStats*>(&other);
    // An empty other side has nothing to add, and GetSize() - 1 would wrap around for size 0.
    if (ord == nullptr || ord->GetSize() == 0) return;
    Resize(ord->GetSize() - 1);
    for (std::size_t k = 0; k < ord->fWeights.size(); ++k) {
        const double wo = ord->fWeights[k];
        const double n = fWeights[k] + wo;
        // Two empty classes would give 0 / 0 below.
        if (n == 0.0) continue;
        fWeights[k] = n;
        // Moves the mean toward the other one by its share of the weight. Weight 2 with mean 3,
        // merged with weight 6 and mean 7, gives 3 + 4 * 6 / 8 = 6. The mean square merges in the
        // same way.
        fMeans[k] += (ord->fMeans[k] - fMeans[k]) * wo / n;
        fSquares[k] += (ord->fSquares[k] - fSquares[k]) * wo / n;
    }
}

// Both values enter the sets before the limit is tested, so the value that breaks the limit is
// counted as well. As the sets keep it, later records are refused too. Returns true when the table
// accepts the record.
bool VolatileNomStats::Update(double target, double value, double w) {
    fTargets.Insert(fpStats->fTargetValues, target);
    fValues.Insert(fpStats->fPredictorValues, value);
    if (fpStats->fTargetValues.size() > kMaxDistinctValues ||
        fpStats->fPredictorValues.size() > kMaxDistinctValues)
        return false;
    return fpStats->fTable.Update(static_cast<int>(target), static_cast<int>(value), w) == 0;
}

// Counts one column for all nodes in two passes over the records. slots[i] names the node of
// record i; slots out of range and nodes not included are skipped. A node marked in byRecord gets
// no counts here and has to be fed record by record. False means the counts would take too much
// memory and every node is marked so.
bool CountNominalColumn(const std::uint32_t* slots, const double* targets, const double* x,
                        const double* weights, std::size_t n, const std::vector<double>& missing,
                        const std::vector<char>& included, std::vector<char>& byRecord,
                        std::vector<NominalCounts>& counts) {
    constexpr std::size_t kMaxCells = std::size_t{1} << 16;
    const std::size_t nodes = included.size();
    byRecord.assign(nodes, 0);
    counts.assign(nodes, NominalCounts());
    auto slotOf = [&](std::size_t i) { return static_cast<std::size_t>(slots[i]); };
    // The column's category codes, densely numbered, and the classes.
    std::vector<std::int32_t> dense;
    std::size_t d = 0;
    std::size_t numClasses = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t s = slotOf(i);
        if (s >= nodes || included[s] == 0 || byRecord[s] != 0 || x[i] == missing[s]) continue;
        // An invalid code cannot index the arrays below, so its node is left to the record path;
        // the other nodes go on.
        if (!IsValidClassCode(targets[i]) || !IsValidClassCode(x[i])) {
            byRecord[s] = 1;
            continue;
        }
        const auto code = static_cast<std::size_t>(x[i]);
        if (code >= dense.size()) dense.resize(code + 1, -1);
        // Codes are numbered by first appearance, so codes 7, 900 and 12 use three columns instead
        // of 901.
        if (dense[code] < 0) dense[code] = static_cast<std::int32_t>(d++);
        if (static_cast<std::size_t>(targets[i]) >= numClasses) numClasses = static_cast<std::size_t>(targets[i]) + 1;
    }
    const std::size_t cells = numClasses * d;
    // Bounds the cells per node to 65536 and those of all nodes together to 4194304. Ten nodes
    // with 3 classes and 100 categories need 3000.
    if (cells > kMaxCells || nodes * cells > 64 * kMaxCells) {
        byRecord.assign(nodes, 1);
        return false;
    }
    std::vector<double> weight(nodes * cells, 0.0);
    std::vector<std::int32_t> cellAt(nodes * cells, -1);
    std::vector<char> targetSeen(nodes * numClasses, 0);
    std::vector<char> valueSeen(nodes * d, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t s = slotOf(i);
        // In the nodes that remain, the first pass checked and numbered every value that is not
        // missing, so the lookups below find a valid entry.
        if (s >= nodes || included[s] == 0 || byRecord[s] != 0) continue;
        NominalCounts& c = counts[s];
        c.any = true;
        if (x[i] == missing[s]) {
            c.missing = true;
            // last holds the outcome of the node's latest record, as a record-by-record pass would
            // leave it.
            c.last = false;
            continue;
        }
        const auto t = static_cast<std::size_t>(targets[i]);
        const auto v = static_cast<std::size_t>(dense[static_cast<std::size_t>(x[i])]);
        if (targetSeen[s * numClasses + t] == 0) {
            targetSeen[s * numClasses + t] = 1;
            c.targets.push_back(targets[i]);
        }
        if (valueSeen[s * d + v] == 0) {
            valueSeen[s * d + v] = 1;
            c.values.push_back(x[i]);
        }
        // As VolatileNomStats::Update: once either set holds more than kMaxDistinctValues values,
        // no record reaches the table.
        if (c.tooMany || c.targets.size() > kMaxDistinctValues || c.values.size() > kMaxDistinctValues) {
            c.tooMany = true;
            c.last = false;
            continue;
        }
        const std::size_t at = s * cells + t * d + v;
        // Cells are listed in the order their first record appears; cellAt marks the ones already
        // listed. The weight is summed separately in a flat array and copied into the cells at the
        // end.
        if (cellAt[at] < 0) {
            cellAt[at] = static_cast<std::int32_t>(c.cells.size());
            c.cells.push_back({static_cast<int>(targets[i]), static_cast<int>(x[i]), 0.0});
        }
        weight[at] += weights != nullptr ? weights[i] : 1.0;
        c.last = true;
    }
    // Sums of whole frequency weights: the same in any order.
    for (std::size_t s = 0; s < nodes; ++s)
        for (NominalCounts::Cell& cell : counts[s].cells)
            cell.weight = weight[s * cells + static_cast<std::size_t>(cell.target) * d +
                                 static_cast<std::size_t>(dense[static_cast<std::size_t>(cell.value)])];
    return true;
}

// Enters a node's counts as if its records had come one by one. The sets take all values seen,
// including those past the limit, so a later size test still notices the excess.
void ApplyNominalCounts(QuestNominalPredStats& stats, const NominalCounts& counts) {
    stats.fTargetValues.insert(counts.targets.begin(), counts.targets.end());
    stats.fPredictorValues.insert(counts.values.begin(), counts.values.end());
    // At most kMaxDistinctValues values of each: the table codes every one (it refuses none).
    for (const NominalCounts::Cell& cell : counts.cells) stats.fTable.Update(cell.target, cell.value, cell.weight);
}

// Pearson's statistic, the sum of (o - e)^2 / e. With marginals 30 and 40 out of 100, e is 12, and
// an observed 18 adds 36 / 12 = 3. An empty table gives 0.
double VolatileNomStats::GetChiSquared() const {
    const statcom_800::ContingencyTable& table = fpStats->fTable;
    const double total = table.GetMarginalTotal(nullptr);
    if (total == 0.0) return 0.0;
    const std::vector<int> preds = table.GetPredictorValues();
    const std::vector<int> deps = table.GetDependentValues(nullptr);
    std::vector<double> depTotals;
    depTotals.reserve(deps.size());
    for (int j : deps) depTotals.push_back(table.GetDepMarginalTotal(j, nullptr));
    double chi = 0.0;
    for (int v : preds) {
        const double nv = table.GetPredMarginalTotal(v);
        for (std::size_t j = 0; j < deps.size(); ++j) {
            const double e = GetCellFrequency(depTotals[j], nv, total);
            const double o = table.GetCellValue(deps[j], v);
            // Equal counts add nothing, and skipping them avoids 0 / 0 where a marginal total is
            // 0.
            if (o != e) chi += (o - e) * (o - e) / e;
        }
    }
    return chi;
}

// Uses the distinct values seen: 3 classes and 4 categories give 2 * 3 = 6.
double VolatileNomStats::GetDegreeOfFreedom() const {
    return (static_cast<double>(fpStats->fTargetValues.size()) - 1.0) *
           (static_cast<double>(fpStats->fPredictorValues.size()) - 1.0);
}

void VolatileOrdStats::UpdateANOVAFStats(double target, double x, double w, bool ordinal) {
    // A target that names no class (a missing target among them) must not size the vectors.
    if (!IsValidClassCode(target)) return;
    fTargets.Insert(fpStats->fTargetValues, target);
    // Distinct values are collected for ordinal predictors alone; a continuous one could have as
    // many as there are records.
    if (ordinal) fpStats->fPredictorValues.insert(x);
    if (x < fpStats->fMinimum) fpStats->fMinimum = x;
    if (x > fpStats->fMaximum) fpStats->fMaximum = x;
    const auto k = static_cast<unsigned long>(target);
    fpStats->Resize(k);
    AddAnovaRecord(fpStats->fWeights[k], fpStats->fMeans[k], fpStats->fSquares[k], x, w);
}

// Enters sums already computed for a node, overwriting what the classes held, so it suits fresh
// statistics. Classes up to the highest one seen are copied, so sums must be filled for the unseen
// ones between as well. If no class was seen nothing changes, and fPredictorValues is not filled.
void VolatileOrdStats::SetAnovaSums(const AnovaSums* sums, const char* seen, std::size_t n, double low, double high) {
    std::size_t top = 0;
    bool any = false;
    for (std::size_t k = 0; k < n; ++k) {
        if (seen[k] == 0) continue;
        fTargets.Insert(fpStats->fTargetValues, static_cast<double>(k));
        top = k;
        any = true;
    }
    if (!any) return;
    fpStats->fMinimum = low;
    fpStats->fMaximum = high;
    fpStats->Resize(static_cast<unsigned long>(top));
    for (std::size_t k = 0; k <= top; ++k) {
        fpStats->fWeights[k] = sums[k].weight;
        fpStats->fMeans[k] = sums[k].mean;
        fpStats->fSquares[k] = sums[k].square;
    }
}

// Runs in the second pass, since it needs the final class weights and means of the first. Records
// of a class that has no weight there are ignored.
void VolatileOrdStats::UpdateLevineFStats(double target, double x, double w) {
    if (!IsValidClassCode(target)) return;
    if (fAbsDev.size() < fpStats->GetSize()) {
        fAbsDev.resize(fpStats->GetSize(), 0.0);
        fSqDev.resize(fpStats->GetSize(), 0.0);
    }
    const auto k = static_cast<unsigned long>(target);
    if (k >= fAbsDev.size()) return;
    const double wk = fpStats->fWeights[k];
    if (wk == 0.0) return;
    const double d = x - fpStats->fMeans[k];
    // Adding w / wk shares gives the mean deviation once all records are in. Values 1, 3 and 5 of
    // weight 1 have mean 3, an absolute deviation of 4/3 and a squared one of 8/3. They can thus
    // stand in for the means and mean squares in CalculateFstatistic.
    fAbsDev[k] += std::fabs(d) * w / wk;
    fSqDev[k] += w * d * d / wk;
}

// One-way F from class means m and mean squares s. Two classes of weight 10 with means 2 and 4 and
// mean squares 5 and 17 have variance 1 each: within is 20 / 18, between is 20 / 1, and F is 18.
double VolatileOrdStats::CalculateFstatistic(const std::vector<double>& m, const std::vector<double>& s) const {
    const std::vector<double>& w = fpStats->fWeights;
    double n = 0.0;
    double groups = 0.0;
    double sum = 0.0;
    for (std::size_t k = 0; k < w.size(); ++k) {
        n += w[k];
        if (w[k] > 0.0) groups += 1.0;
        if (k < m.size()) sum += m[k] * w[k];
    }
    const double d2 = n - groups;
    // Fewer than two classes with weight, or no degrees of freedom left within them, gives no
    // statistic.
    if (groups - 1.0 <= 0.0 || n == 0.0 || d2 == 0.0) return systemMissingValue();
    const double grand = sum / n;
    double within = 0.0;
    double between = 0.0;
    for (std::size_t k = 0; k < w.size() && k < m.size() && k < s.size(); ++k) {
        if (w[k] <= 0.0) continue;
        within += (s[k] - m[k] * m[k]) * w[k] / d2;
        between += w[k] * (m[k] - grand) * (m[k] - grand) / (groups - 1.0);
    }
    // Rounding can leave tiny or negative remainders, which are taken as 0 before the division.
    if (between < statcom_800::MathUtils::TOLERANCE) between = 0.0;
    if (within < statcom_800::MathUtils::TOLERANCE) within = 0.0;
    if (within > 0.0) return between / within;
    // Classes that differ without any spread inside them separate perfectly, hence infinity; the
    // caller has to test for it.
    if (between > 0.0) return skg_800::GetInfinity();
    return systemMissingValue();
}

double VolatileOrdStats::GetANOVAFstatistic() const { return CalculateFstatistic(fpStats->fMeans, fpStats->fSquares); }

double VolatileOrdStats::GetLevineFstatistic() const { return CalculateFstatistic(fAbsDev, fSqDev); }

// Counts the classes that carry weight, as CalculateFstatistic does, so the p-value uses the same
// divisors as F.
double VolatileOrdStats::GetFirstDegreeOfFreedom() const {
    double groups = 0.0;
    for (double w : fpStats->fWeights)
        if (w > 0.0) groups += 1.0;
    return groups - 1.0;
}

double VolatileOrdStats::GetSecondDegreeOfFreedom() const {
    double groups = 0.0;
    for (double w : fpStats->fWeights)
        if (w > 0.0) groups += 1.0;
    return fpStats->GetTotalWeight() - groups;
}

} // namespace quest_800

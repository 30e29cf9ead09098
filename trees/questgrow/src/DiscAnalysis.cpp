/*
 * Finds the binary cut of a QUEST split by discriminant analysis. The target classes are first
 * grouped into two superclasses by their means on the predictor. DiscAnalysis then pools each
 * superclass into a mean, a variance and a prior and solves for the point where the two
 * prior-weighted normal densities meet. The ordinal and nominal variants differ in how a class's
 * moments are read and which range the cut must stay in. Last, the cut is snapped to an observed
 * value, or turned into a category-to-child mapping with a missing-value rule.
 */
#include "questgrow/DiscAnalysis.h"

#include <cmath>
#include <iterator>

#include "treecache/MathUtils.h"
#include "treecommon/SystemMissing.h"

namespace quest_800 {

namespace {
constexpr int kClusterTurns = 10;
// Absolute tolerance that lets a value lying a rounding error above the computed cut still count
// as reached by it.
constexpr double kOrdinalCutSlack = 1e-12;
} // namespace

// Both vectors are indexed by class. Exactly two classes need no clustering, since each forms its
// own superclass.
std::vector<Superclass> GetSuperclasses(const std::vector<double>& weights, const std::vector<double>& means) {
    std::vector<Superclass> result(means.size(), kSuperclass0);
    if (means.size() == 2) {
        result[1] = kSuperclass1;
        return result;
    }
    bool allEqual = true;
    for (std::size_t k = 1; k < means.size(); ++k)
        if (means[k] != means[0]) allEqual = false;
    // Equal means give the clustering nothing to separate, so weight decides: the heaviest class,
    // with any class tying it, forms superclass 0 and the rest superclass 1. Weights 5, 9, 2 put
    // only the second class in superclass 0.
    if (allEqual) {
        std::size_t heaviest = 0;
        for (std::size_t k = 1; k < weights.size() && k < means.size(); ++k)
            if (weights[k] > weights[heaviest]) heaviest = k;
        for (std::size_t k = 0; k < means.size(); ++k)
            result[k] = (k < weights.size() && !weights.empty() && weights[k] == weights[heaviest]) ? kSuperclass0
                                                                                                      : kSuperclass1;
        return result;
    }
    QuickCluster(means, result);
    return result;
}

// Clusters only the nonzero means and writes the labels back through their original indexes. An
// entry of exactly 0.0, which is what GetMeans leaves for a class code without weight, stays in
// superclass 0 and pulls no centre.
int QuickCluster(const std::vector<double>& means, std::vector<Superclass>& superclasses) {
    superclasses.assign(means.size(), kSuperclass0);
    std::vector<double> present;
    std::vector<std::size_t> where;
    for (std::size_t k = 0; k < means.size(); ++k)
        if (means[k] != 0.0) {
            present.push_back(means[k]);
            where.push_back(k);
        }
    std::vector<Superclass> clustered;
    VORNQuickCluster(present, clustered);
    for (std::size_t i = 0; i < where.size(); ++i) superclasses[where[i]] = clustered[i];
    return 0;
}

// Two-centre k-means on a line. Starting from the minimum and maximum keeps superclass 0 on the
// low side. Values 1, 2, 10 start with centres 1 and 10; 2 joins 1, and the centres become 1.5 and
// 10.
int VORNQuickCluster(const std::vector<double>& values, std::vector<Superclass>& superclasses) {
    superclasses.assign(values.size(), kSuperclass0);
    if (values.empty()) return 0;
    double c0 = values[0];
    double c1 = values[0];
    for (double x : values) {
        if (x < c0) c0 = x;
        if (x > c1) c1 = x;
    }
    // The number of turns is fixed, with no convergence test; the labels of the last turn are the
    // result.
    for (int turn = 0; turn < kClusterTurns; ++turn) {
        double sum0 = 0.0;
        double sum1 = 0.0;
        std::size_t n0 = 0;
        std::size_t n1 = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const double x = values[i];
            // The strict comparison sends a value equally far from both centres to superclass 0,
            // so when all values are equal they all land there.
            if (std::fabs(c0 - x) > std::fabs(c1 - x)) {
                superclasses[i] = kSuperclass1;
                sum1 += x;
                ++n1;
            } else {
                superclasses[i] = kSuperclass0;
                sum0 += x;
                ++n0;
            }
        }
        // A cluster that received no value keeps its old centre, which avoids a division by zero.
        if (n0 > 0) c0 = sum0 / static_cast<double>(n0);
        if (n1 > 0) c1 = sum1 / static_cast<double>(n1);
    }
    return 0;
}

// Replaces the mean of squares in place by the unbiased variance; no root is taken. Values 1 and 3
// have n 2, mean 2 and mean square 5, giving (5 - 4) * 2 / 1 = 2. A total weight of at most 1
// gives 0.
void CalculateStandardDeviation(double n, double mean, double& meanSquare) {
    meanSquare = n > 1.0 ? (meanSquare - mean * mean) * n / (n - 1.0) : 0.0;
    // Rounding can push the difference slightly below zero when the values hardly vary.
    if (meanSquare < 0.0) meanSquare = 0.0;
}

DiscAnalysis::DiscAnalysis(const std::vector<double>& probabilities, const std::vector<Superclass>& superclasses)
    : fProbabilities(probabilities), fSuperclasses(superclasses),
      fCoeficients{systemMissingValue(), systemMissingValue(), systemMissingValue()} {}

// The order matters: the coefficients need the pooled moments and the priors, and the split needs
// the coefficients.
double DiscAnalysis::DoComputation() {
    CalculateSuperclassesStats();
    CalculatePriors();
    CalculateEquationCoeficients();
    CalculateSplit();
    return fSplit;
}

double DiscAnalysis::GetMean(int superclass) const {
    return superclass == 0 ? fMean0 : superclass == 1 ? fMean1 : systemMissingValue();
}

// Returns the variance as pooled, not its square root.
double DiscAnalysis::GetStDev(int superclass) const {
    return superclass == 0 ? fVariance0 : superclass == 1 ? fVariance1 : systemMissingValue();
}

double DiscAnalysis::GetPrior(int superclass) const {
    return superclass == 0 ? fPrior0 : superclass == 1 ? fPrior1 : systemMissingValue();
}

// Folds the classes one by one into running moments of their superclass. The squares stay means of
// squares until all classes are in, because variances of separate classes could not be averaged
// without losing the spread between their means.
void DiscAnalysis::CalculateSuperclassesStats() {
    double n0 = 0.0, mean0 = 0.0, square0 = 0.0;
    double n1 = 0.0, mean1 = 0.0, square1 = 0.0;
    for (std::size_t k = 0; k < fSuperclasses.size(); ++k) {
        if (fSuperclasses[k] == kSuperclass0)
            CalculateStats(k, n0, mean0, square0);
        else
            CalculateStats(k, n1, mean1, square1);
    }
    CalculateStandardDeviation(n0, mean0, square0);
    CalculateStandardDeviation(n1, mean1, square1);
    fMean0 = mean0;
    fMean1 = mean1;
    fVariance0 = square0;
    fVariance1 = square1;
}

void DiscAnalysis::CalculatePriors() {
    double sum0 = 0.0;
    double sum = 0.0;
    for (std::size_t k = 0; k < fSuperclasses.size() && k < fProbabilities.size(); ++k) {
        sum += fProbabilities[k];
        if (fSuperclasses[k] == kSuperclass0) sum0 += fProbabilities[k];
    }
    // Normalises here, so the incoming probabilities need not sum to 1. A zero sum gives priors 0
    // and 1, which makes the later steps leave out the prior term.
    fPrior0 = sum != 0.0 ? sum0 / sum : 0.0;
    fPrior1 = 1.0 - fPrior0;
}

// Coefficients of a*x*x + b*x + c = 0, obtained by equating the logarithms of the two
// prior-weighted normal densities and multiplying by 2 * v0 * v1. The logarithmic term is added
// only when both priors and both variances are positive, as it is undefined otherwise.
void DiscAnalysis::CalculateEquationCoeficients() {
    const double m0 = fMean0, m1 = fMean1, v0 = fVariance0, v1 = fVariance1, p0 = fPrior0, p1 = fPrior1;
    fCoeficients.a = v0 - v1;
    fCoeficients.b = 2.0 * (m0 * v1 - m1 * v0);
    fCoeficients.c = m1 * m1 * v0 - m0 * m0 * v1;
    if (p1 > 0.0 && v0 > 0.0 && v1 > 0.0 && p0 > 0.0) fCoeficients.c += v0 * v1 * std::log(p0 * p0 * v1 / (p1 * p1 * v0));
}

void DiscAnalysis::CalculateSplit() {
    const double m0 = fMean0, m1 = fMean1, v0 = fVariance0, v1 = fVariance1, p0 = fPrior0, p1 = fPrior1;
    const double a = fCoeficients.a, b = fCoeficients.b, c = fCoeficients.c;
    const double middle = (m0 + m1) / 2.0;
    // Equal variances cancel the square term and leave a linear equation. Means 1 and 3, variance
    // 1 and priors 0.75 and 0.25 give 2 + ln(3) / 2, about 2.55: the cut moves away from the
    // likelier superclass.
    if (a == 0.0) {
        if (m0 == m1) {
            fSplit = m0;
        } else if (p0 > 0.0 && p1 > 0.0) {
            fSplit = middle - std::log(p0 / p1) * v0 / (m0 - m1);
            AdjustCutPoint(m0, m1, fSplit);
        } else {
            fSplit = middle;
        }
    } else if (v0 == 0.0 && v1 > 0.0) {
        // Superclass 0 sits entirely on m0. Since a value equal to the cut goes to the lower side,
        // cutting at m0 keeps it whole when the other mean is higher; otherwise the midpoint
        // separates them.
        fSplit = m1 > m0 ? m0 : middle;
    } else if (v1 == 0.0) {
        // The mirror case: superclass 1 sits on m1, which becomes the cut when it is the lower
        // mean.
        fSplit = (v0 > 0.0 && m0 > m1) ? m1 : middle;
    } else if (4.0 * a * c > b * b) {
        // Without a real root the densities never cross, so the midpoint of the means is used.
        fSplit = middle;
    } else {
        const double root = std::sqrt(b * b - 4.0 * a * c);
        const double r1 = (-b - root) / (2.0 * a);
        const double r2 = (root - b) / (2.0 * a);
        // Of the two crossings, the one nearer m0 is taken, r1 on a tie. With means 0 and 3,
        // variances 1 and 4 and equal priors, the roots are about 1.42 and -3.42, and 1.42 is
        // chosen.
        fSplit = std::fabs(r2 - m0) < std::fabs(r1 - m0) ? r2 : r1;
        AdjustCutPoint(m0, m1, fSplit);
    }
}

// Adds class k to the running moments by weighted increments, so no large sums build up. Classes
// past the end of the weights are ignored, and the n test prevents a division by zero while only
// weightless classes have been seen.
void OrdinalDiscAnalysis::CalculateStats(std::size_t k, double& n, double& mean, double& meanSquare) const {
    if (k >= fStats.fWeights.size()) return;
    const double wk = fStats.fWeights[k];
    n += wk;
    if (n > 0.0) {
        mean += (fStats.fMeans[k] - mean) * wk / n;
        meanSquare += (fStats.fSquares[k] - meanSquare) * wk / n;
    }
}

void OrdinalDiscAnalysis::AdjustCutPoint(double m0, double m1, double& split) const {
    // The range is half open: a cut at the minimum still leaves that value on the lower side,
    // while a cut at the maximum would leave nothing above it.
    if (split < fStats.fMinimum || split >= fStats.fMaximum) split = (m0 + m1) / 2.0;
}

// Gets the class's moments from its row of the table, with each category standing at its
// coordinate and weighted by its cell count, then merges them like the ordinal variant. Categories
// without a coordinate are skipped, though the class total still includes their counts.
void NominalDiscAnalysis::CalculateStats(std::size_t k, double& n, double& mean, double& meanSquare) const {
    const statcom_800::ContingencyTable& table = fStats.fTable;
    const int cls = static_cast<int>(k);
    if (table.GetEncDepValue(cls) < 0) return;
    const double nk = table.GetDepMarginalTotal(cls, nullptr);
    n += nk;
    if (nk <= 0.0) return;
    double s1 = 0.0;
    double s2 = 0.0;
    for (int v : table.GetPredictorValues()) {
        if (v < 0 || static_cast<std::size_t>(v) >= fCoordinates.size()) continue;
        const double o = table.GetCellValue(cls, v);
        if (o <= 0.0) continue;
        const double z = fCoordinates[static_cast<std::size_t>(v)];
        s1 += o * z / nk;
        s2 += o * z * z / nk;
    }
    mean += (s1 - mean) * nk / n;
    meanSquare += (s2 - meanSquare) * nk / n;
}

// Applies the same half-open test, with the range taken from the coordinates of the categories
// present in the table. Without any such category the cut stays as it is.
void NominalDiscAnalysis::AdjustCutPoint(double m0, double m1, double& split) const {
    bool any = false;
    double lo = 0.0;
    double hi = 0.0;
    for (int v : fStats.fTable.GetPredictorValues()) {
        if (v < 0 || static_cast<std::size_t>(v) >= fCoordinates.size()) continue;
        const double z = fCoordinates[static_cast<std::size_t>(v)];
        if (!any || z < lo) lo = z;
        if (!any || z > hi) hi = z;
        any = true;
    }
    if (any && (split < lo || split >= hi)) split = (m0 + m1) / 2.0;
}

std::vector<double> NominalDiscAnalysis::GetWeights(const QuestNominalPredStats& stats) {
    const statcom_800::ContingencyTable& table = stats.fTable;
    const std::vector<int> classes = table.GetDependentValues(nullptr);
    if (classes.empty() || classes.back() < 0) return {};
    // Indexed by class code, which relies on the last listed code being the largest. Codes 0 and 2
    // give three entries, and entry 1 stays 0.
    std::vector<double> weights(static_cast<std::size_t>(classes.back()) + 1, 0.0);
    for (int c : classes)
        if (c >= 0) weights[static_cast<std::size_t>(c)] = table.GetDepMarginalTotal(c, nullptr);
    return weights;
}

// The mean coordinate of each class, indexed by code like GetWeights so that the two vectors
// match.
std::vector<double> NominalDiscAnalysis::GetMeans(const QuestNominalPredStats& stats,
                                                  const std::vector<double>& coordinates) {
    const statcom_800::ContingencyTable& table = stats.fTable;
    const std::vector<int> classes = table.GetDependentValues(nullptr);
    if (classes.empty() || classes.back() < 0) return {};
    std::vector<double> means(static_cast<std::size_t>(classes.back()) + 1, 0.0);
    const std::vector<int> cats = table.GetPredictorValues();
    for (int c : classes) {
        if (c < 0) continue;
        const double nc = table.GetDepMarginalTotal(c, nullptr);
        if (nc <= 0.0) continue;
        double sum = 0.0;
        for (int v : cats)
            if (v >= 0 && static_cast<std::size_t>(v) < coordinates.size())
                sum += table.GetCellValue(c, v) * coordinates[static_cast<std::size_t>(v)];
        means[static_cast<std::size_t>(c)] = sum / nc;
    }
    return means;
}

// Moves the cut down to the largest observed value not above it, within the slack. With values 1,
// 2, 5, a cut of 3.4 becomes 2. If every value lies above the cut, or there are none, it is
// returned unchanged, as no earlier element exists to step back to.
double SnapOrdinalCut(const std::set<double>& values, double split) {
    auto it = values.upper_bound(split + kOrdinalCutSlack);
    if (it == values.begin()) return split;
    return *std::prev(it);
}

// Sends each category to a child by its coordinate and, in the same loop, sums each child's
// prior-weighted share of the classes to choose where missing values go.
int MapNominalCategories(const QuestNominalPredStats& stats, const std::vector<double>& coordinates, double split,
                         const std::vector<double>& priors, const std::vector<double>& validCounts,
                         tree_800::NSplitRule& rule, DumbRule& dumb) {
    const statcom_800::ContingencyTable& table = stats.fTable;
    const std::vector<int> classes = table.GetDependentValues(nullptr);
    double left = 0.0;
    double right = 0.0;
    for (int v : table.GetPredictorValues()) {
        if (v < 0 || static_cast<std::size_t>(v) >= coordinates.size()) continue;
        const double z = coordinates[static_cast<std::size_t>(v)];
        // The tolerant comparison keeps a category whose coordinate equals the cut up to rounding
        // in child 0.
        const int child = (z < split || statcom_800::IsEqualTo(z, split)) ? 0 : 1;
        rule.SetCatMapping(v, child);
        for (int c : classes) {
            if (c < 0 || static_cast<std::size_t>(c) >= validCounts.size() ||
                static_cast<std::size_t>(c) >= priors.size())
                continue;
            const double nc = validCounts[static_cast<std::size_t>(c)];
            if (nc <= 0.0) continue;
            // Dividing by the class's valid count makes this the prior times the fraction of the
            // class in category v, so large classes do not dominate by size alone.
            const double share = priors[static_cast<std::size_t>(c)] * table.GetCellValue(c, v) / nc;
            (child == 0 ? left : right) += share;
        }
    }
    // The split is one-sided. The category mappings are already written to the rule at this point,
    // but dumb is left untouched.
    if (left == 0.0 || right == 0.0) return 1;
    // Shares of 0.3 left and 0.1 right give child 0 with probability 0.75; a tie goes to child 1.
    if (left > right) {
        dumb.child = 0;
        dumb.probability = left / (left + right);
    } else {
        dumb.child = 1;
        dumb.probability = right / (left + right);
    }
    return 0;
}

} // namespace quest_800

/*
 * Measures how far two feature records lie apart, usually a case and a cluster. The Euclidean form
 * sums squared mean differences scaled by the overall variances. The log-likelihood form compares
 * the spread of the two records merged with their separate spreads, through one of two formulas
 * chosen by whether an adjustment has been set. Separate values are cached in the records
 * themselves, so the total number of cases, the adjustment and the slice ends have to be set
 * before the first distance is taken.
 */
#include "clustereval/VlmCFRecord.h"
#include "clustereval/VlmClusterVarList.h"
#include "clustereval/VlmIDistance.h"

#include "pmmlcore/NumericValue.h"

#include <cmath>
#include <cstddef>

namespace AkVelmoraScore_820 {

namespace {

// The overall variances of the list's continuous variables, in list order.
std::vector<double> OverallVariances(const VlmClusterVarList& list) {
    // The result is indexed by continuous ordinal, not by list position, to match the means and
    // variances of a record.
    std::vector<double> variances;
    for (auto it = list.Begin(); it != list.End(); ++it) {
        if ((*it)->GetType() == VlmClusterVar::kContinuousType) {
            variances.push_back(static_cast<const VlmContVar*>(*it)->GetVariance());
        }
    }
    return variances;
}

// (Q - 1) / Q for a model of at least two cases, else 1.
double VarianceFactor(long totalCases) {
    // Four cases give 0.75. The limit of two keeps the factor above zero, so it cannot wipe out a
    // variance.
    return totalCases >= 2 ? static_cast<double>(totalCases - 1) / static_cast<double>(totalCases) : 1.0;
}

// The overall variance of continuous ordinal i; 1 for an ordinal the list lacks.
double OverallVariance(const std::vector<double>& variances, size_t i) {
    return i < variances.size() ? variances[i] : 1.0;
}

// Whether a feature with non-missing counts has none for entry i.
bool NoValue(const std::vector<int32_t>& counts, size_t i) {
    // An empty count vector means nothing is known about missing values, and every entry is then
    // taken as present.
    return !counts.empty() && (i >= counts.size() || counts[i] == 0);
}

// C ln(N) - sum of c ln(c) over the counts c > 0, C their total.
double CategoricalTightness(int32_t n, const std::vector<int32_t>& counts, const std::vector<int32_t>* added) {
    int32_t total = 0;
    double sum = 0.0;
    for (size_t j = 0; j < counts.size(); ++j) {
        int32_t c = counts[j];
        // Adding b's counts here gives the merged record's counts without building one.
        if (added != nullptr && j < added->size()) c += (*added)[j];
        // ln(0) is minus infinity and 0 times that is not a number, so empty categories are left
        // out; their limit is 0 anyway.
        if (c <= 0) continue;
        total += c;
        sum += static_cast<double>(c) * std::log(static_cast<double>(c));
    }
    // The total runs over all categorical variables together, so n and not the total goes into the
    // logarithm. One variable with n = 4 and counts {2, 1, 1} gives 4 ln 4 - 2 ln 2 = 4.159.
    return static_cast<double>(total) * std::log(static_cast<double>(n)) - sum;
}

} // namespace

class VlmEuclideanDist::EuclideanDistImp {
public:
    // The variances are read once here, so later changes to the list's variables do not reach the
    // distance.
    explicit EuclideanDistImp(const VlmClusterVarList& list) : fpList(&list), fvOverallVariances(OverallVariances(list)) {}
    // One case gives a variance factor of 1, so overall variances apply unscaled until
    // SetTotalCases is called.
    long fTotalCases = 1;
    const VlmClusterVarList* fpList;
    std::vector<double> fvOverallVariances;
};

VlmEuclideanDist::VlmEuclideanDist(const VlmClusterVarList& list) : fpImp(std::make_unique<EuclideanDistImp>(list)) {}

VlmEuclideanDist::~VlmEuclideanDist() = default;

void VlmEuclideanDist::SetTotalCases(long totalCases) { fpImp->fTotalCases = totalCases; }

double VlmEuclideanDist::GetDistance(const VlmCFRecord* a, const VlmCFRecord* b) const {
    if (a == nullptr || b == nullptr) return 0.0;
    const double factor = VarianceFactor(fpImp->fTotalCases);
    const std::vector<double>& meansA = a->GetMeans();
    const std::vector<double>& meansB = b->GetMeans();
    double sum = 0.0;
    for (size_t i = 0; i < meansA.size() && i < meansB.size(); ++i) {
        // A variable without a value in either record adds nothing, and the sum is not scaled up
        // to make up for it.
        if (NoValue(a->GetCntOfNonContMissing(), i) || NoValue(b->GetCntOfNonContMissing(), i)) continue;
        double w = OverallVariance(fpImp->fvOverallVariances, i) * factor;
        // A variable with no overall variance would divide by zero; it counts with its plain
        // squared difference instead.
        if (NumericValue::IsEqual(0.0, w)) w = 1.0;
        const double d = meansA[i] - meansB[i];
        // With overall variance 4 and four cases w is 3, so means 3 apart add 9 / 3 = 3. No root
        // is taken of the sum.
        sum += d * d / w;
    }
    return sum;
}

// The system-missing adjustment is the marker that none was set, and GetDistance then uses the
// tightness formula.
VlmLogLikelihoodDist::LogLikelihoodDistImp::LogLikelihoodDistImp(const VlmClusterVarList& list)
    : fpList(&list), fvOverallVariances(OverallVariances(list)), fAdjustment(NumericValue::GetSysmisValue()) {}

VlmLogLikelihoodDist::LogLikelihoodDistImp::~LogLikelihoodDistImp() = default;

double VlmLogLikelihoodDist::LogLikelihoodDistImp::StandardVariance(size_t i) const {
    return OverallVariance(fvOverallVariances, i) * VarianceFactor(fTotalCases);
}

double VlmLogLikelihoodDist::LogLikelihoodDistImp::GetTightness(const VlmCFRecord& v) const {
    const int32_t n = static_cast<int32_t>(v.GetN());
    double continuous = 0.0;
    const std::vector<double>& variances = v.GetVariances();
    if (!variances.empty()) {
        double sum = 0.0;
        // The added 1 keeps the logarithm at 0 for a variance of 0, as a record of one case has,
        // instead of minus infinity.
        for (size_t i = 0; i < variances.size(); ++i) sum += std::log(variances[i] / StandardVariance(i) + 1.0);
        continuous = static_cast<double>(n) * 0.5 * sum;
    }
    const double categorical = v.GetNB().empty() ? 0.0 : CategoricalTightness(n, v.GetNB(), nullptr);
    return continuous + categorical;
}

double VlmLogLikelihoodDist::LogLikelihoodDistImp::GetTightness(const VlmCFRecord& a, const VlmCFRecord& b) const {
    const int32_t nA = static_cast<int32_t>(a.GetN());
    const int32_t nB = static_cast<int32_t>(b.GetN());
    const int32_t n = nA + nB;
    const double dn = static_cast<double>(n);
    double continuous = 0.0;
    const std::vector<double>& meansA = a.GetMeans();
    const std::vector<double>& variancesA = a.GetVariances();
    if (!meansA.empty() && !variancesA.empty()) {
        const std::vector<double>& meansB = b.GetMeans();
        const std::vector<double>& variancesB = b.GetVariances();
        double sum = 0.0;
        for (size_t i = 0; i < meansA.size() && i < variancesA.size() && i < meansB.size() && i < variancesB.size(); ++i) {
            // The mean of the merged record, weighted by the case counts.
            const double m = nA * meansA[i] / dn + nB * meansB[i] / dn;
            // Merged variance is each side's variance plus its squared shift to the new mean,
            // weighted by cases. One case at 0 and three at 4 give m = 3 and u = (9 * 1 + 1 * 3) /
            // 4 = 3.
            const double u = ((m - meansA[i]) * (m - meansA[i]) + variancesA[i]) * nA / dn +
                             ((m - meansB[i]) * (m - meansB[i]) + variancesB[i]) * nB / dn;
            sum += std::log(u / StandardVariance(i) + 1.0);
        }
        continuous = dn * 0.5 * sum;
    }
    const double categorical = a.GetNB().empty() ? 0.0 : CategoricalTightness(n, a.GetNB(), &b.GetNB());
    return continuous + categorical;
}

// The value is written into the record although it is passed as const. It depends on the total
// number of cases, and changing that does not clear it.
double VlmLogLikelihoodDist::LogLikelihoodDistImp::CachedTightness(const VlmCFRecord& v) const {
    if (v.GetTightness() == VlmCFRecord::kNotComputed) v.SetTightness(GetTightness(v));
    return v.GetTightness();
}

double VlmLogLikelihoodDist::LogLikelihoodDistImp::ComputeZta(const VlmCFRecord& v) const {
    double continuous = 0.0;
    const std::vector<double>& variances = v.GetVariances();
    const std::vector<int32_t>& contCounts = v.GetCntOfNonContMissing();
    for (size_t i = 0; i < variances.size(); ++i) {
        const int32_t q = i < contCounts.size() ? contCounts[i] : 0;
        // Each variable is weighted by its own number of non-missing cases; the adjustment keeps
        // the logarithm finite when the variance is 0.
        if (q != 0) continuous += static_cast<double>(q) * std::log(fAdjustment + variances[i]);
    }
    double categorical = 0.0;
    const std::vector<int32_t>& counts = v.GetNB();
    const std::vector<int32_t>& catCounts = v.GetCntOfNonCatMissing();
    // Without slice ends from SetCatVarCntIndex the categorical variables add nothing.
    if (!counts.empty() && !fvCatSliceEnds.empty()) {
        size_t start = 0;
        for (size_t k = 0; k < fvCatSliceEnds.size(); ++k) {
            const size_t end = static_cast<size_t>(fvCatSliceEnds[k] > 0 ? fvCatSliceEnds[k] : 0);
            const int32_t r = k < catCounts.size() ? catCounts[k] : 0;
            if (r != 0) {
                double entropy = 0.0;
                for (size_t l = start; l < end && l < counts.size(); ++l) {
                    // The share is taken of the variable's non-missing cases. Counts {2, 1, 1}
                    // with r = 4 give an entropy of 1.040, and 4 times that is 4.159.
                    const double p = static_cast<double>(counts[l]) / static_cast<double>(r);
                    if (p > 0.0) entropy -= p * std::log(p);
                }
                categorical += static_cast<double>(r) * entropy;
            }
            // Moves on even when the variable was skipped, so the next slice still begins in the
            // right place.
            start = end;
        }
    }
    return -0.5 * continuous - categorical;
}

double VlmLogLikelihoodDist::LogLikelihoodDistImp::GetZta(const VlmCFRecord& v) const {
    if (v.GetZta() == VlmCFRecord::kNotComputed) v.SetZta(ComputeZta(v));
    return v.GetZta();
}

double VlmLogLikelihoodDist::LogLikelihoodDistImp::GetDistance(const VlmCFRecord& a, const VlmCFRecord& b) const {
    // No adjustment set: the distance is the growth in tightness caused by merging.
    if (NumericValue::IsSystemMissingValue(fAdjustment)) {
        const double tightnessA = CachedTightness(a);
        const double tightnessB = CachedTightness(b);
        return GetTightness(a, b) - tightnessA - tightnessB;
    }
    // The cluster with the case merged into it, in a record reused from case to case.
    if (fpMerged) {
        *fpMerged = b;
    } else {
        fpMerged = std::make_unique<VlmCFRecord>(b);
    }
    // Merging changes the scratch record, not b. Calls on one distance object share that record,
    // so they must not run at the same time.
    fpMerged->Merge(a);
    const double ztaB = GetZta(b);
    const double ztaA = GetZta(a);
    // The merged value is computed directly, bypassing the cache, because the scratch record began
    // as a copy of b and could carry b's cached value.
    return ztaA + ztaB - ComputeZta(*fpMerged);
}

VlmLogLikelihoodDist::VlmLogLikelihoodDist(const VlmClusterVarList& list)
    : fpImp(std::make_unique<LogLikelihoodDistImp>(list)) {}

VlmLogLikelihoodDist::~VlmLogLikelihoodDist() = default;

double VlmLogLikelihoodDist::GetDistance(const VlmCFRecord* a, const VlmCFRecord* b) const {
    if (a == nullptr || b == nullptr) return 0.0;
    return fpImp->GetDistance(*a, *b);
}

void VlmLogLikelihoodDist::SetTotalCases(long totalCases) { fpImp->fTotalCases = totalCases; }

void VlmLogLikelihoodDist::SetAdjustment(double adjustment) { fpImp->fAdjustment = adjustment; }

// Expects running ends, such as {3, 5} for variables with 3 and 2 categories, not the category
// numbers themselves.
void VlmLogLikelihoodDist::SetCatVarCntIndex(const std::vector<int>& ends) { fpImp->fvCatSliceEnds = ends; }

} // namespace AkVelmoraScore_820

/*
 * Accumulates class counts or running target moments for a tree node and derives its size share,
 * spread and risk from them. Class figures are measured against the root's counts and the priors,
 * and the class risk also needs the prediction and percent size to have been stored first.
 * Regression figures come from raw moments updated per record, so no record has to be read again;
 * fKept decides which of them callers may see.
 */
#include "treecache/StatNodeInfo.h"

#include <algorithm>
#include <cmath>

#include "treecommon/SystemMissing.h"

namespace statcom_800 {

void StatClsInfoImp::Init(int n) {
    if (n > 0) Reset(n);
}

void StatClsInfoImp::UpdateClassCount(int c, double w) {
    SetRecordCount(GetRecordCount() + 1.0);
    AddClassCount(c, w);
}

// Adds counts only; the prediction and percent size are not recomputed.
void StatClsInfoImp::Update(const StatClsInfoImp& other) {
    for (int c = 0; c < other.GetNumClasses(); ++c) AddClassCount(c, other.GetClassCount(c));
    SetRecordCount(GetRecordCount() + other.GetRecordCount());
}

// Sums each class's share of the root count times its prior: 30 of 80 and 10 of 20 with priors of
// 0.5 give 0.1875 + 0.25 = 0.4375.
double StatClsInfoImp::ComputeNodePercent(const double* priors, const StatClsInfoImp& root) const {
    if (!(root.GetCount() > 0)) return systemMissingValue();
    double sum = 0;
    const int n = std::min(GetNumClasses(), root.GetNumClasses());
    for (int c = 0; c < n; ++c) {
        const double nc = GetClassCount(c);
        if (nc > 0) sum += nc * priors[c] / root.GetClassCount(c);
    }
    return sum;
}

// Gives the class's share within the node. Continuing with a percent size of 0.4375, class 0 gets
// 30 * 0.5 / (0.4375 * 80), about 0.43. A percent size of zero is returned as missing before it
// can be a divisor.
double StatClsInfoImp::GetClassPercent(const double* priors, const StatClsInfoImp& root, int c) const {
    const double p = GetPercentSize();
    if (p == 0) return systemMissingValue();
    const double nc = GetCountOf(c);
    if (nc > 0) return nc * priors[c] / (p * root.GetCountOf(c));
    if (GetCount() > 0) return 0.0;
    return systemMissingValue();
}

double StatClsInfoImp::GetPercentRespondents(const StatClsInfoImp& root, int c) const {
    const double nc = root.GetCountOf(c);
    return nc > 0 ? GetCountOf(c) / nc : systemMissingValue();
}

double StatClsInfoImp::GetClassRisk(const double* priors, const tree_800::CostImp* cost, const StatClsInfoImp& root,
                                    int c) const {
    const double percent = GetClassPercent(priors, root, c);
    if (percent == systemMissingValue()) return percent;
    const int j = GetPrediction();
    double unit = j == c ? 0.0 : 1.0;
    if (cost != nullptr && j >= 0 && j < cost->GetNumClasses() && c < cost->GetNumClasses()) {
        unit = cost->GetCost(j, c, 1);
    }
    return percent * unit;
}

double StatClsInfoImp::GetNodeRisk(const double* priors, const tree_800::CostImp* cost,
                                   const StatClsInfoImp& root) const {
    double risk = 0;
    for (int c = 0; c < GetNumClasses(); ++c) {
        const double r = GetClassRisk(priors, cost, root, c);
        // Classes with a missing risk are skipped, so a node where all are missing yields 0.
        if (r != systemMissingValue()) risk += r;
    }
    return risk;
}

void StatRegInfoImp::Init(int bins, bool hasFreq, bool hasCase, bool algorithmTypeIs2, bool test) {
    SetCount(0);
    SetMean(systemMissingValue());
    SetMinimum(systemMissingValue());
    SetMaximum(systemMissingValue());
    fKept = kMoment2 | kMoment3 | kMoment4;
    // A separate prediction is kept only for case-weighted learning data; otherwise GetPrediction
    // falls back to the mean.
    if (hasCase && !test) fKept |= kPrediction | kWeightSum;
    if (hasFreq) fKept |= kRecords;
    if (hasCase && !test && algorithmTypeIs2 && hasFreq) fKept |= kWeightSum2;
    fPrediction = fRecords = fM2 = fM3 = fM4 = fWeightSum = fWeightSum2 = 0;
    SetBins(std::vector<double>(static_cast<std::size_t>(std::max(bins, 0)), 0.0));
}

void StatRegInfoImp::UpdateStatistics(double y, double f, double w) {
    if (!(f > 0)) {
        // A record without frequency weight moves no running value.
        fRecords += 1.0;
        return;
    }
    const double n = GetCount() + f;
    SetCount(n);
    if (GetCount() == f) {
        // The first record: the running values start from it.
        SetMean(y);
        SetMinimum(y);
        SetMaximum(y);
    } else {
        // Weighted running mean: a mean of 10 over weight 2, then y = 16 with f = 1, gives 10 + 6
        // / 3 = 12.
        SetMean(GetMean() + (y - GetMean()) * f / n);
        SetMinimum(std::min(GetMinimum(), y));
        SetMaximum(std::max(GetMaximum(), y));
    }
    const double y2 = y * y;
    // These are averages of powers of y, not of deviations. They start at zero, so the first
    // record sets them exactly.
    fM2 += (y2 - fM2) * f / n;
    fM3 += (y2 * y - fM3) * f / n;
    fM4 += (y2 * y2 - fM4) * f / n;
    fRecords += 1.0;
    const double fw = f * w;
    fWeightSum += fw;
    fWeightSum2 += fw;
    const double t = KeepsStatistic(kWeightSum) ? fWeightSum : n;
    if (t > 0) fPrediction += fw * (y - fPrediction) / t;
}

void StatRegInfoImp::SetExtendedStatistic(int flag, double x) {
    switch (flag) {
    case kPrediction: fPrediction = x; break;
    case kRecords: fRecords = x; break;
    case kMoment2: fM2 = x; break;
    case kMoment3: fM3 = x; break;
    case kMoment4: fM4 = x; break;
    case kWeightSum: fWeightSum = x; break;
    case kWeightSum2: fWeightSum2 = x; break;
    default: SetStatistic(flag, x); return;
    }
    // Setting a value also marks it as kept, which makes GetStatistic return it.
    fKept |= flag;
}

double StatRegInfoImp::GetStatistic(int flag) const {
    if (!KeepsStatistic(flag)) return RegInfoImp::GetStatistic(flag);
    switch (flag) {
    case kPrediction: return fPrediction;
    case kRecords: return fRecords;
    case kMoment2: return fM2;
    case kMoment3: return fM3;
    case kMoment4: return fM4;
    case kWeightSum: return fWeightSum;
    case kWeightSum2: return fWeightSum2;
    default: return RegInfoImp::GetStatistic(flag);
    }
}

double StatRegInfoImp::GetPrediction() const {
    return KeepsStatistic(kPrediction) ? fPrediction : GetMean();
}

double StatRegInfoImp::GetStdDev() const {
    const double n = GetCount();
    if (!(n > 1)) return systemMissingValue();
    const double mean = GetMean();
    // For targets 2 and 4 the mean is 3 and fM2 is 10, so v = 1; the n / (n - 1) correction makes
    // it 2, and the result is about 1.41. Rounding can push v below zero, hence the next test.
    const double v = fM2 - mean * mean;
    if (v <= 0) return 0.0;
    return std::sqrt(v * n / (n - 1));
}

double StatRegInfoImp::GetTWeightedCount() const {
    return KeepsStatistic(kWeightSum) ? fWeightSum : GetCount();
}

double StatRegInfoImp::GetNodeRisk() const {
    // No records: no deviation to average (the mean is missing).
    if (!(GetCount() > 0)) return systemMissingValue();
    const double p = GetPrediction();
    // Expands the mean of (y - p) squared, which stays valid when p is not the mean: targets 2 and
    // 4 with p = 5 give 10 - 30 + 25 = 5.
    return fM2 - 2 * p * GetMean() + p * p;
}

double StatRegInfoImp::GetLocSqDeviation() const {
    if (!(GetCount() > 0)) return systemMissingValue();
    const double p = GetPrediction();
    const double p2 = p * p;
    // The same expansion for the fourth power of y - p: targets 2 and 4 with p = 3 give 1.
    return fM4 - 4 * p * fM3 + 6 * p2 * fM2 - 4 * p2 * p * GetMean() + p2 * p2;
}

} // namespace statcom_800

/*
 * Accumulates regression statistics of a target variable and derives split measures and F tests
 * from them. The kept statistics lie packed in one array whose layout follows the flags, so their
 * places are found through GetStatisticPos. Init fixes that layout and has to come before single
 * cases or whole groups are folded in with the two Update methods. Pool is built on the merging
 * Update, and both GetFValue and FValue::Compute work from its result.
 */
#include "treecache/RegTargetStats.h"

#include <algorithm>
#include <cmath>

#include "treecache/MathUtils.h"
#include "treecache/TreeDistributions.h"
#include "treeutil/SkUtils.h"

namespace statcom_800 {

namespace {

// The order in which kept statistics follow each other in the value array.
constexpr unsigned kOrder[4] = {RegTargetStats::kWeightedCount, RegTargetStats::kMean,
                                RegTargetStats::kFrequencyCount, RegTargetStats::kSumOfSquares};

// Adds what the asked statistics are computed from. The sum of squares is tested first because it
// brings in the mean, which in turn brings in the weighted count.
unsigned CloseFlags(unsigned flags) {
    flags &= 15u;
    if (flags & RegTargetStats::kSumOfSquares) flags |= RegTargetStats::kMean;
    if (flags & RegTargetStats::kMean) flags |= RegTargetStats::kWeightedCount;
    return flags;
}

struct Pooled {
    double between = 0.0;
    double within = 0.0;
    double n = 0.0;
};

// Pools the groups and answers the between and within sums of squares and the number of cases
// (the frequency count when the first group keeps it, else the weighted count).
Pooled Pool(const std::vector<const RegTargetStats*>& groups) {
    Pooled r;
    if (groups.empty()) return r;
    // The first group decides for all, so every group must keep the same statistics, the sum of
    // squares among them.
    const bool freq = groups[0]->HasStatistic(RegTargetStats::kFrequencyCount);
    RegTargetStats all;
    all.Init(RegTargetStats::kMean | (freq ? RegTargetStats::kFrequencyCount : 0u));
    // The pooled object keeps a prefix of each group's values, so its positions read them.
    for (const RegTargetStats* g : groups) all.Update(*g, true);
    const double mean = all.GetValue(RegTargetStats::kMean);
    for (const RegTargetStats* g : groups) {
        const double d = g->GetValue(RegTargetStats::kMean) - mean;
        r.between += g->GetValue(RegTargetStats::kWeightedCount) * d * d;
        r.within += g->GetValue(RegTargetStats::kSumOfSquares);
    }
    r.n = all.GetValue(freq ? RegTargetStats::kFrequencyCount : RegTargetStats::kWeightedCount);
    return r;
}

} // namespace

RegTargetStats::RegTargetStats(const RegTargetStats& other) { Init(other); }

RegTargetStats& RegTargetStats::operator=(const RegTargetStats& other) {
    if (this != &other) Init(other);
    return *this;
}

RegTargetStats::~RegTargetStats() { delete[] fpValues; }

void RegTargetStats::Init(unsigned flags) {
    flags = CloseFlags(flags);
    uint16_t n = 0;
    for (unsigned s : kOrder)
        if (flags & s) ++n;
    // The new array starts at zero and is allocated before the old one is freed, so a throwing new
    // leaves the object unchanged. One element is taken even when nothing is kept.
    double* values = new double[n > 0 ? n : 1]();
    delete[] fpValues;
    fpValues = values;
    fFlags = static_cast<uint16_t>(flags);
    fNumStats = n;
}

void RegTargetStats::Init(const RegTargetStats& other) {
    if (this == &other) return;
    // An array of the right length is reused even if the flags differ, since flags and values are
    // both overwritten below.
    if (fpValues == nullptr || fNumStats != other.fNumStats) {
        double* values = new double[other.fNumStats > 0 ? other.fNumStats : 1]();
        delete[] fpValues;
        fpValues = values;
    }
    fFlags = other.fFlags;
    fNumStats = other.fNumStats;
    fNumCases = other.fNumCases;
    std::copy(other.fpValues, other.fpValues + other.fNumStats, fpValues);
}

// Counts the kept statistics that precede s in kOrder. With weighted count, mean and sum of
// squares kept, the last is at 2; keeping the frequency count too moves it to 3.
int RegTargetStats::GetStatisticPos(ContainedStats s) const {
    if (!(fFlags & s)) return -1;
    int pos = 0;
    for (unsigned o : kOrder) {
        if (o == static_cast<unsigned>(s)) return pos;
        if (fFlags & o) ++pos;
    }
    return -1;
}

bool RegTargetStats::IsEmpty() const {
    const int pos = GetStatisticPos(kWeightedCount);
    return pos < 0 || fpValues[pos] == 0.0;
}

void RegTargetStats::Update(double y, double freq, double caseWeight) {
    ++fNumCases;
    const int posW = GetStatisticPos(kWeightedCount);
    const int posM = GetStatisticPos(kMean);
    const int posF = GetStatisticPos(kFrequencyCount);
    const int posD = GetStatisticPos(kSumOfSquares);
    if (posF >= 0) fpValues[posF] += freq;
    const double w = freq * caseWeight;
    const double W = posW >= 0 ? fpValues[posW] : 0.0;
    const double m = posM >= 0 ? fpValues[posM] : 0.0;
    // A case without weight, before any weight was seen, moves neither the mean nor the sum of
    // squares (the factors below would be 0 / 0).
    if (W + w != 0) {
        // For the values 2 and 4 with weight 1, the first adds 0 because W is 0 and sets the mean
        // to 2. The second adds 1 * 2 * 2 * 1 / 2 = 2 and moves the mean to 3.
        if (posD >= 0 && std::fabs(y - m) > MathUtils::TOLERANCE) fpValues[posD] += w * (y - m) * (y - m) * W / (W + w);
        if (posM >= 0) fpValues[posM] = m + (y - m) * w / (W + w);
    }
    if (posW >= 0) fpValues[posW] = W + w;
}

// Merges a group in, or takes it out when add is false, without revisiting its cases. The other
// object is read at this object's positions, so it must keep the same statistics there; it may
// keep more behind them.
void RegTargetStats::Update(const RegTargetStats& other, bool add) {
    const double s = add ? 1.0 : -1.0;
    const int posW = GetStatisticPos(kWeightedCount);
    const int posM = GetStatisticPos(kMean);
    const int posF = GetStatisticPos(kFrequencyCount);
    const int posD = GetStatisticPos(kSumOfSquares);
    const double* o = other.fpValues;
    double f = 0.0, g = 0.0;
    if (posW >= 0) {
        f = o[posW];
        g = fpValues[posW];
    } else if (posF >= 0) {
        f = o[posF];
        g = fpValues[posF];
    }
    const double h = s * f + g;
    if (posF >= 0) fpValues[posF] += s * o[posF];
    if (posW >= 0) {
        const double w = g + s * f;
        fpValues[posW] = w < MathUtils::TOLERANCE ? 0.0 : w;
    }
    const bool empty = h < MathUtils::TOLERANCE;
    if (posD >= 0) {
        if (empty) {
            fpValues[posD] = 0.0;
        } else {
            // This must run before the mean changes below, because d needs the old one. Taking {4}
            // out of {2, 4} gives f = 1, g = 2, h = 1 and d = -1, so the sum of squares drops from
            // 2 to 0 and the mean then goes from 3 to 2.
            const double d = fpValues[posM] - o[posM];
            fpValues[posD] += s * o[posD] + s * f * g * d * d / h;
        }
    }
    if (posM >= 0) {
        const double m = fpValues[posM];
        fpValues[posM] = empty ? 0.0 : m + s * f * (o[posM] - m) / h;
    }
    fNumCases += add ? other.fNumCases : -other.fNumCases;
}

double RegTargetStats::GetImprovement(const RegTargetStats& a, const RegTargetStats& b, double total) {
    const double wa = a.GetValue(kWeightedCount), wb = b.GetValue(kWeightedCount);
    const double d = a.GetValue(kMean) - b.GetValue(kMean);
    // Here b must be a part of a, with less weight; the other part is implied by the difference.
    // For a = {2, 4}, b = {4} and total = 2 the result is 1, the between sum of squares 2 divided
    // by total.
    return (wa / total) * d * d * wb / (wa - wb);
}

void RegTargetStats::GetDumbRule(const RegTargetStats& a, const RegTargetStats& b, int* child, double* prob) {
    const double wa = a.GetValue(kWeightedCount), wb = b.GetValue(kWeightedCount);
    // Child 0 is b and child 1 is the rest of a; the heavier one is chosen, with its share as the
    // probability. With wa = 10, wb = 6 gives child 0 and 0.6, while an even 5 gives child 1 and
    // 0.5.
    if (wa < 2.0 * wb) {
        *child = 0;
        *prob = wb / wa;
    } else {
        *child = 1;
        *prob = 1.0 - wb / wa;
    }
}

double RegTargetStats::GetFValue(const std::vector<const RegTargetStats*>& groups) {
    const Pooled p = Pool(groups);
    const double k = static_cast<double>(groups.size());
    return (p.between / (k - 1.0)) / (p.within / (p.n - k));
}

FValue::FValue(const std::vector<RegTargetStats>& groups) {
    std::vector<const RegTargetStats*> list;
    list.reserve(groups.size());
    for (const RegTargetStats& g : groups) list.push_back(&g);
    Compute(list);
}

FValue::FValue(const RegTargetStats& g1, const RegTargetStats& g2) { Compute({&g1, &g2}); }

void FValue::Compute(const std::vector<const RegTargetStats*>& groups) {
    const Pooled p = Pool(groups);
    const double k = static_cast<double>(groups.size());
    fDF1 = k - 1.0;
    fDF2 = p.n - k;
    // Groups {1, 3} and {5, 7} have between 16, within 4 and n = 4, so the degrees of freedom are
    // 1 and 2 and F is 16 / 2 = 8. Without a positive within mean square there is nothing to
    // divide by, and F becomes infinity with P = 0.
    if (fDF2 > 0.0 && p.within / fDF2 > 0.0) {
        fF = (p.between / fDF1) / (p.within / fDF2);
        fP = fF == 0.0 ? 1.0 : dsigf(fF, static_cast<long>(static_cast<int>(fDF1)), fDF2);
    } else {
        fF = skg_800::GetInfinity();
        fP = 0.0;
    }
}

} // namespace statcom_800

/*
 * Keeps the current grouping of a predictor's categories together with the target statistics of
 * each group. The grouping is an index map: slot i holds the code of the group that category i
 * belongs to, its own code if it represents the group, or -1 if it did not occur. If missing
 * values exist, one extra slot at the end serves the missing category. Merging and splitting
 * update the map and the statistics as a pair, because tests read the groups from the map and the
 * figures from the statistics. Candidate splits are filled into a small empty clone and copied
 * back only when accepted.
 */
#include "chaidgrow/PredictorStats.h"

#include <algorithm>

namespace chaid_800 {

using statcom_800::RegTargetStats;

// ---- the index map --------------------------------------------------------------------------

bool PredictorStats::CanMerge(bool withMissing) const { return GetPredictorValues(withMissing).size() >= 3; }

std::vector<int> PredictorStats::GetPredictorValues(bool withMissing) const {
    const bool missing = HasMissingStats() && !fIndexMap.empty();
    // The extra missing slot is excluded here, since its position is not a category code.
    const size_t k = fIndexMap.size() - (missing ? 1 : 0);
    std::vector<int> values;
    for (size_t i = 0; i < k; ++i)
        if (fIndexMap[i] == static_cast<int>(i)) values.push_back(static_cast<int>(i));
    // Missing goes last and only while it is a group of its own. ForceSplit relies on this
    // position.
    if (withMissing && missing && fIndexMap.back() == fMissingCode) values.push_back(fMissingCode);
    return values;
}

// Lists the original categories inside group c, with missing last. SplitIndexMap ties the bits of
// its mask to this order.
std::vector<int> PredictorStats::GetPredictorValuesFor(unsigned c) const {
    const bool missing = HasMissingStats() && !fIndexMap.empty();
    const size_t k = fIndexMap.size() - (missing ? 1 : 0);
    std::vector<int> values;
    for (size_t i = 0; i < k; ++i)
        if (fIndexMap[i] == static_cast<int>(c)) values.push_back(static_cast<int>(i));
    if (missing && fIndexMap.back() == static_cast<int>(c)) values.push_back(fMissingCode);
    return values;
}

bool PredictorStats::CanSplit(unsigned c) const {
    const auto n = std::count(fIndexMap.begin(), fIndexMap.end(), static_cast<int>(c));
    // Splitting a group of two could only undo the merge. The upper limit bounds the search, as 15
    // members already allow 2^14 - 1 = 16383 two-way splits.
    return n >= 3 && n <= 15;
}

// Redirects the whole group b to a: with a = 1 and b = 2, {0, 1, 2, 2} becomes {0, 1, 1, 1}. The
// scan may start at slot b as long as a group is represented by its lowest code.
void PredictorStats::MergeCategories(int a, int b) {
    if (b < 0) return;
    for (size_t i = static_cast<size_t>(b); i < fIndexMap.size(); ++i)
        if (fIndexMap[i] == b) fIndexMap[i] = a;
}

// Returns the code that survives, which callers need for resetting cached tests. Missing is always
// absorbed by the other group.
int PredictorStats::MergeBiggerCategory(int a, int b) {
    if (a == fMissingCode) {
        MergeMissingStats(b);
        return b;
    }
    if (b == fMissingCode) {
        MergeMissingStats(a);
        return a;
    }
    // Keeping the lower code maintains what the scan in MergeCategories depends on.
    const int lo = std::min(a, b), hi = std::max(a, b);
    MergeCategories(lo, hi);
    return lo;
}

int PredictorStats::GetMissingValueMap() const {
    return HasMissingStats() && !fIndexMap.empty() ? fIndexMap.back() : -1;
}

// Divides group a between a and b, and returns which of the two columns in the split statistics
// belongs to a.
int PredictorStats::SplitIndexMap(int a, int b, unsigned long mask) {
    // A zero mask means a cut by order: members from b upwards move to b. With a = 0 and b = 2,
    // {0, 0, 0, 0} becomes {0, 0, 2, 2}, and a takes column 0.
    if (mask == 0) {
        for (size_t i = static_cast<size_t>(std::max(b, 0)); i < fIndexMap.size(); ++i)
            if (fIndexMap[i] == a) fIndexMap[i] = b;
        return 0;
    }
    const std::vector<int> members = GetPredictorValuesFor(static_cast<unsigned>(a));
    const size_t k = members.size();
    int keep = 0;
    for (size_t j = 0; j < k; ++j) {
        // The first member has the highest bit, and a set bit sends a member to b. For members 0,
        // 2, 5 and mask binary 011, 0 stays in a while 2 and 5 go to b.
        const unsigned bit = static_cast<unsigned>(k - 1 - j);
        const bool toB = bit < 8 * sizeof(unsigned long) && ((mask >> bit) & 1UL) != 0;
        // Whichever side receives the first member takes column 1. In the example above that is a,
        // so 1 is returned.
        if (j == 0) keep = toB ? 0 : 1;
        const int target = toB ? b : a;
        if (members[j] == fMissingCode)
            fIndexMap.back() = target;
        else
            fIndexMap[members[j]] = target;
    }
    return keep;
}

void PredictorStats::BuildIndexMap(const std::vector<int>& seen, int size) {
    // Codes that do not occur keep -1 and so never become candidates: seen 0, 2, 4 with size 5
    // gives {0, -1, 2, -1, 4}.
    fIndexMap.assign(static_cast<size_t>(std::max(size, 0)), -1);
    for (int v : seen)
        if (v >= 0 && v < size) fIndexMap[v] = v;
}

// Replays a saved index map on statistics that are still unmerged. An empty map means no merged
// stage was better and leaves s alone.
void ApplyMerges(const std::vector<int>& saved, PredictorStats& s) {
    size_t n = saved.size();
    if (n == 0) return;
    if (s.HasMissingStats()) {
        const int last = saved[n - 1];
        if (last != s.GetMissingValue() && last < static_cast<int>(n) - 1) s.MergeMissingStats(last);
        // The last slot belongs to missing and is already handled; the loop below would mistake
        // its position for a category code.
        --n;
    }
    // Slots that represent themselves are skipped. For {0, 0, 2, 2} this merges 1 into 0 and 3
    // into 2.
    for (size_t i = 0; i < n; ++i)
        if (saved[i] != -1 && saved[i] < static_cast<int>(i)) s.MergeBiggerCategory(static_cast<int>(i), saved[i]);
}

// ---- classification -------------------------------------------------------------------------

void ClassificationStats::InitFromData(const ClassificationData& data) {
    fFreq.CopyFrom(data.freqTable);
    fWeight.CopyFrom(data.weightTable);
    fMissingCode = data.missingCode;
    std::vector<int> seen;
    int largest = -1;
    for (int v : fFreq.GetPredictorValues())
        if (v >= 0) {
            seen.push_back(v);
            largest = std::max(largest, v);
        }
    BuildIndexMap(seen, largest + 1);
    // Must follow the copying of the tables and the missing code, because HasMissingStats reads
    // both.
    if (HasMissingStats()) fIndexMap.push_back(fMissingCode);
}

PredictorStats* ClassificationStats::Clone() const { return new ClassificationStats(*this); }

// Copies the grouping but gives the tables n columns, one for each part of a candidate split.
PredictorStats* ClassificationStats::EmptyClone(unsigned long n) const {
    auto* c = new ClassificationStats();
    c->fIndexMap = fIndexMap;
    c->fMissingCode = fMissingCode;
    c->fWeighted = fWeighted;
    const size_t deps = fFreq.GetDependentValues(nullptr).size();
    // Table sizes are unsigned char, so larger values are capped; a plain cast would turn 300 into
    // 44.
    const auto nDep = static_cast<unsigned char>(std::min<size_t>(deps, 255));
    const auto nPred = static_cast<unsigned char>(std::min<unsigned long>(n, 255));
    c->fFreq.Resize(nDep, nPred);
    c->fWeight.Resize(nDep, nPred);
    return c;
}

bool ClassificationStats::HasMissingStats() const { return fFreq.GetPredMarginalTotal(fMissingCode) != 0.0; }

double ClassificationStats::GetTotalFreqWeight(int category) const { return fFreq.GetPredMarginalTotal(category); }

double ClassificationStats::GetUnweightedNumCases(int category) const {
    return fFreq.GetPredMarginalTotal(category);
}

// The map and both tables must change together, since the weighted expected counts combine the two
// tables.
void ClassificationStats::MergeCategories(int a, int b) {
    PredictorStats::MergeCategories(a, b);
    fFreq.MergeCategories({a, b});
    fWeight.MergeCategories({a, b});
}

void ClassificationStats::MergeMissingStats(int a) {
    if (fIndexMap.empty()) return;
    // Read before the slot is overwritten, as it names the column to be merged.
    const int missing = fIndexMap.back();
    fFreq.MergeCategories({a, missing});
    fWeight.MergeCategories({a, missing});
    fIndexMap.back() = a;
}

// Adds the column of one original category to column side. On false, the column may already be
// partly filled. The data must really be ClassificationData, as the cast is unchecked.
bool ClassificationStats::PopulateFromData(const PredictorData& data, int value, int side) {
    const auto& d = static_cast<const ClassificationData&>(data);
    for (double t : d.targetValues) {
        const int c = static_cast<int>(t);
        if (fFreq.Update(c, side, d.freqTable.GetCellValue(c, value)) != 0) return false;
        if (fWeight.Update(c, side, d.weightTable.GetCellValue(c, value)) != 0) return false;
    }
    return true;
}

void ClassificationStats::Split(int a, int b, const PredictorStats& two, unsigned long mask) {
    const int f = SplitIndexMap(a, b, mask);
    const auto* other = dynamic_cast<const ClassificationStats*>(&two);
    if (other == nullptr) return;
    // f is the column that holds a's share, so b gets the other one.
    fFreq.CopyFrom(a, f, other->fFreq);
    fFreq.CopyFrom(b, 1 - f, other->fFreq);
    fWeight.CopyFrom(a, f, other->fWeight);
    fWeight.CopyFrom(b, 1 - f, other->fWeight);
}

// ---- regression -----------------------------------------------------------------------------

void RegressionStats::InitFromData(const RegressionData& data) {
    fStats = data.categoryStats;
    fMissing = data.missingStats;
    fMissingCode = kMissingCategory;
    std::vector<int> seen;
    for (double v : data.predictorValues)
        if (v >= 0) seen.push_back(static_cast<int>(v));
    // Sized by the statistics vector, so each map slot other than missing has a matching entry in
    // fStats.
    BuildIndexMap(seen, static_cast<int>(fStats.size()));
    if (HasMissingStats()) fIndexMap.push_back(fMissingCode);
}

PredictorStats* RegressionStats::Clone() const { return new RegressionStats(*this); }

PredictorStats* RegressionStats::EmptyClone(unsigned long n) const {
    auto* c = new RegressionStats();
    c->fIndexMap = fIndexMap;
    c->fMissingCode = fMissingCode;
    // The clone tracks a frequency count only if the source does, judged by its first category.
    const bool freq = !fStats.empty() && fStats[0].HasStatistic(RegTargetStats::kFrequencyCount);
    const unsigned flags = RegTargetStats::kSumOfSquares | (freq ? RegTargetStats::kFrequencyCount : 0u);
    c->fStats.resize(n);
    for (RegTargetStats& s : c->fStats) s.Init(flags);
    return c;
}

// MergeMissingStats leaves fMissing filled, so this stays true after missing has been absorbed and
// the last map slot is still read as the missing one.
bool RegressionStats::HasMissingStats() const { return !fMissing.IsEmpty(); }

const RegTargetStats& RegressionStats::StatsOf(int category) const {
    return category == fMissingCode ? fMissing : fStats[category];
}

double RegressionStats::GetTotalFreqWeight(int category) const {
    const RegTargetStats& s = StatsOf(category);
    return s.GetValue(s.HasStatistic(RegTargetStats::kFrequencyCount) ? RegTargetStats::kFrequencyCount
                                                                        : RegTargetStats::kWeightedCount);
}

double RegressionStats::GetUnweightedNumCases(int category) const {
    return static_cast<double>(StatsOf(category).GetUnweightedNumCases());
}

void RegressionStats::MergeCategories(int a, int b) {
    PredictorStats::MergeCategories(a, b);
    // The slot of b keeps its old figures, but the map no longer lists b as a group.
    fStats[a].Update(fStats[b], true);
}

void RegressionStats::MergeMissingStats(int a) {
    if (fIndexMap.empty()) return;
    // Resolves a to its representative first: with {0, 0, 2} and a = 1, missing is added to slot
    // 0.
    const int target = fIndexMap[a];
    fStats[target].Update(fMissing, true);
    fIndexMap.back() = target;
}

bool RegressionStats::PopulateFromData(const PredictorData& data, int value, int side) {
    const auto& d = static_cast<const RegressionData&>(data);
    // Reads the original data rather than fStats, whose entries may already be pooled.
    fStats[side].Update(value == fMissingCode ? d.missingStats : d.categoryStats[value], true);
    return true;
}

void RegressionStats::Split(int a, int b, const PredictorStats& two, unsigned long mask) {
    const int f = SplitIndexMap(a, b, mask);
    const auto* other = dynamic_cast<const RegressionStats*>(&two);
    if (other == nullptr) return;
    // A split that parts the missing category from a category refills the missing statistics.
    (a == fMissingCode ? fMissing : fStats[a]) = other->fStats[f];
    (b == fMissingCode ? fMissing : fStats[b]) = other->fStats[1 - f];
}

} // namespace chaid_800

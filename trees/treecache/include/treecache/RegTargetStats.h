#ifndef TREECACHE_REGTARGETSTATS_H
#define TREECACHE_REGTARGETSTATS_H

#include <cstdint>
#include <vector>

namespace statcom_800 {

// The statistics of a continuous target over a set of cases, each kept only when asked for:
// weighted count (frequency x case weight), frequency count, weighted mean and weighted sum of
// squared deviations. Sets can be pooled and taken apart without another pass over the data.
class RegTargetStats {
public:
    enum ContainedStats : unsigned {
        kWeightedCount = 1,
        kFrequencyCount = 2,
        kMean = 4,
        kSumOfSquares = 8,
    };

    RegTargetStats() = default;
    RegTargetStats(const RegTargetStats& other);
    RegTargetStats& operator=(const RegTargetStats& other);
    ~RegTargetStats();

    // Keeps the statistics of flags closed under "sum of squares needs the mean, the mean needs
    // the weighted count"; the values start at 0, the unweighted count is left as it is.
    void Init(unsigned flags);
    void Init(const RegTargetStats& other);

    void Update(double y, double freq, double caseWeight);
    // Adds (add) or removes a disjoint set of cases kept with the same statistics. A removal
    // that leaves a weighted count below MathUtils::TOLERANCE leaves mean and sum of squares 0.
    void Update(const RegTargetStats& other, bool add);

    // The position of s among the values, -1 when it is not kept.
    int GetStatisticPos(ContainedStats s) const;
    bool HasStatistic(ContainedStats s) const { return (fFlags & s) != 0; }
    bool IsEmpty() const;
    int64_t GetUnweightedNumCases() const { return fNumCases; }
    unsigned GetFlags() const { return fFlags; }
    // The value of a kept statistic (unchecked).
    double GetValue(ContainedStats s) const { return fpValues[GetStatisticPos(s)]; }

    // (W_a/total) (m_a - m_b)^2 W_b/(W_a - W_b): a is a node, b one side of its split.
    static double GetImprovement(const RegTargetStats& a, const RegTargetStats& b, double total);
    // The default child of a binary split of a with b on one side.
    static void GetDumbRule(const RegTargetStats& a, const RegTargetStats& b, int* child, double* prob);
    // The one-way analysis-of-variance F of the groups, without guards.
    static double GetFValue(const std::vector<const RegTargetStats*>& groups);

private:
    uint16_t fFlags = 0;
    uint16_t fNumStats = 0;
    double* fpValues = nullptr;
    int64_t fNumCases = 0;
};

// The one-way analysis-of-variance F test of groups of a continuous target.
class FValue {
public:
    explicit FValue(const std::vector<RegTargetStats>& groups);
    FValue(const RegTargetStats& g1, const RegTargetStats& g2);

    double GetF() const { return fF; }
    double GetP() const { return fP; }
    int GetDF1() const { return static_cast<int>(fDF1); }
    int GetDF2() const { return static_cast<int>(fDF2); }

private:
    void Compute(const std::vector<const RegTargetStats*>& groups);

    double fF = 0.0;
    double fP = 0.0;
    double fDF1 = 0.0;
    double fDF2 = 0.0;
};

} // namespace statcom_800

#endif

#ifndef TREECACHE_STATNODEINFO_H
#define TREECACHE_STATNODEINFO_H

#include "treesettings/NodeInfo.h"
#include "treesettings/PriorsImp.h"

namespace statcom_800 {

// The class counts of a node for one sample and what priors and costs make of them. Counts
// are weighted by the frequency weight; the record count is unweighted.
class StatClsInfoImp : public tree_800::ClsInfoImp {
public:
    StatClsInfoImp() = default;
    ~StatClsInfoImp() override = default;

    // n classes, all 0; n = 0 does nothing.
    void Init(int n);
    void Clear() { Reset(0); }
    // One record of class c with weight w.
    void UpdateClassCount(int c, double w);
    // Adds the other's counts and record count.
    void Update(const StatClsInfoImp& other);
    double GetCountOf(int c) const { return c >= 0 && c < GetNumClasses() ? GetClassCount(c) : 0.0; }

    // With priors pi, the root's counts N and this node's n: sum over n_c > 0 of
    // n_c pi_c / N_c; system-missing when the root is empty.
    double ComputeNodePercent(const double* priors, const StatClsInfoImp& root) const;
    double GetClassPercent(const double* priors, const StatClsInfoImp& root, int c) const;
    double GetPercentRespondents(const StatClsInfoImp& root, int c) const;
    // The class percent times the cost of the prediction for class c.
    double GetClassRisk(const double* priors, const tree_800::CostImp* cost, const StatClsInfoImp& root,
                        int c) const;
    double GetNodeRisk(const double* priors, const tree_800::CostImp* cost, const StatClsInfoImp& root) const;
};

// Running moments and a histogram of a scale target for one sample. The mean, minimum,
// maximum and count live in the base; the extended statistics here, each kept by the flags of
// Init: 2 the mean weighted by frequency x case weight (the prediction), 4 the record count,
// 8/16/32 the running means of y^2, y^3, y^4 weighted by the frequency weight, 64 and 128 sums
// of frequency x case weight.
class StatRegInfoImp : public tree_800::RegInfoImp {
public:
    enum StatisticStorageFlags : int {
        kPrediction = 2,
        kRecords = 4,
        kMoment2 = 8,
        kMoment3 = 16,
        kMoment4 = 32,
        kWeightSum = 64,
        kWeightSum2 = 128
    };

    StatRegInfoImp() = default;
    ~StatRegInfoImp() override = default;

    void Init(int bins, bool hasFreq, bool hasCase, bool algorithmTypeIs2, bool test);
    void UpdateStatistics(double y, double frequency, double caseWeight);
    void UpdateBinCount(int bin, double w) { AddBinCount(bin, w); }
    // Sets a statistic and keeps it from now on.
    void SetExtendedStatistic(int flag, double x);
    bool KeepsStatistic(int flag) const { return (fKept & flag) != 0; }

    double GetStatistic(int flag) const override;
    // Statistic 2 when kept, else the mean.
    double GetPrediction() const override;
    // sqrt((m2 - mean^2) n / (n - 1)); 0 for no spread, system-missing for n <= 1.
    double GetStdDev() const override;
    double GetTWeightedCount() const;
    // Mean squared deviation from the prediction; system-missing without records.
    double GetNodeRisk() const;
    double GetLocDeviation() const { return GetNodeRisk(); }
    // Mean fourth power of the deviation from the prediction; system-missing without records.
    double GetLocSqDeviation() const;

private:
    int fKept = 0;
    double fPrediction = 0;
    double fRecords = 0;
    double fM2 = 0;
    double fM3 = 0;
    double fM4 = 0;
    double fWeightSum = 0;
    double fWeightSum2 = 0;
};

} // namespace statcom_800

#endif

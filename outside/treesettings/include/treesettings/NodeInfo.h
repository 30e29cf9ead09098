#ifndef TREESETTINGS_NODEINFO_H
#define TREESETTINGS_NODEINFO_H

#include <map>
#include <vector>

namespace tree_800 {

// What a classification node knows of one sample: the weighted class counts, their total, the
// predicted class, the node's share of the root and the class probabilities (negative when
// not available).
class ClsInfoImp {
public:
    explicit ClsInfoImp(int numClasses = 0);
    virtual ~ClsInfoImp() = default;

    int GetNumClasses() const { return static_cast<int>(fCounts.size()); }
    double GetClassCount(int i) const { return fCounts[static_cast<std::size_t>(i)]; }
    // Sets the count of a class; the total follows.
    void SetClassCount(int i, double count);
    // Adds to the count of a class, first growing the classes to i + 1 (new ones 0); the total
    // follows.
    void AddClassCount(int i, double w);
    // n classes, every count 0, probabilities not available; total and record count 0.
    void Reset(int n);
    // The number of records counted (unweighted).
    double GetRecordCount() const { return fRecords; }
    void SetRecordCount(double n) { fRecords = n; }
    double GetCount() const { return fTotal; }
    // The class's share of the node, 0 to 1 (0 for an empty node).
    double GetClassPercent(int i) const;
    int GetPrediction() const { return fPrediction; }
    void SetPrediction(int i) { fPrediction = i; }
    double GetPercentSize() const { return fPercentSize; }
    void SetPercentSize(double x) { fPercentSize = x; }
    double GetClassProbability(int i) const { return fProbabilities[static_cast<std::size_t>(i)]; }
    void SetClassProbability(int i, double p) { fProbabilities[static_cast<std::size_t>(i)] = p; }

private:
    std::vector<double> fCounts;
    double fTotal = 0;
    double fRecords = 0;
    int fPrediction = -1;
    double fPercentSize = 0;
    std::vector<double> fProbabilities;
};
using ClsInfo = ClsInfoImp;

// What a regression node knows of one sample: count, mean, extremes, a histogram and further
// statistics by flag (2 to 128); a statistic not set is system-missing.
class RegInfoImp {
public:
    static constexpr int kStdDev = 2;

    RegInfoImp();
    virtual ~RegInfoImp() = default;

    double GetCount() const { return fCount; }
    void SetCount(double n) { fCount = n; }
    double GetMean() const { return fMean; }
    void SetMean(double x) { fMean = x; }
    // The prediction of a regression node is its mean.
    virtual double GetPrediction() const { return fMean; }
    double GetMinimum() const { return fMin; }
    void SetMinimum(double x) { fMin = x; }
    double GetMaximum() const { return fMax; }
    void SetMaximum(double x) { fMax = x; }
    int GetNumBins() const { return static_cast<int>(fBins.size()); }
    double GetBinSize(int i) const { return fBins[static_cast<std::size_t>(i)]; }
    void SetBins(std::vector<double> bins) { fBins = std::move(bins); }
    // Adds to a bin; the bin must exist.
    void AddBinCount(int i, double w) { fBins[static_cast<std::size_t>(i)] += w; }
    virtual double GetStatistic(int flag) const;
    void SetStatistic(int flag, double x) { fStatistics[flag] = x; }
    virtual double GetStdDev() const { return GetStatistic(kStdDev); }

private:
    double fCount = 0;
    double fMean;
    double fMin;
    double fMax;
    std::vector<double> fBins;
    std::map<int, double> fStatistics;
};
using RegInfo = RegInfoImp;

// What a node knows of one predictor: its value range, its values and whether it had missing
// values.
class PredictorImp {
public:
    virtual ~PredictorImp() = default;
    void SetRange(double lo, double hi) { fLow = lo; fHigh = hi; }
    double GetLow() const { return fLow; }
    double GetHigh() const { return fHigh; }
    const std::vector<double>& GetValues() const { return fValues; }
    void SetValues(std::vector<double> v) { fValues = std::move(v); }
    bool HasMissing() const { return fMissing; }
    void SetMissing(bool on) { fMissing = on; }

private:
    double fLow = 0;
    double fHigh = 0;
    std::vector<double> fValues;
    bool fMissing = false;
};

} // namespace tree_800

#endif

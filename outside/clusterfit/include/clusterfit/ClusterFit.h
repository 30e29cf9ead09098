#ifndef CLUSTERFIT_CLUSTERFIT_H
#define CLUSTERFIT_CLUSTERFIT_H

// A stand-in of the outside two-step cluster library with exactly the calls the radial basis
// function network makes. The pre-clustering reads the records once into at most S sub-clusters
// of sufficient statistics (count, sums and sums of squares of the continuous variables, counts
// per category of the categorical ones), merging the two closest when full; a clustering runs
// weighted k-means over the sub-clusters (k-means++ from a fixed seed, Lloyd to convergence,
// ties to the lowest index); the automatic clustering chooses the number of clusters by the BIC
// of a diagonal-Gaussian and multinomial model. Work is O(N S) for N records.

#include "statbase/core/AkStatus.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace AkCluster_820 {

/// A record of one double per cluster variable; a categorical variable holds its category
/// (1 to n) or -1 when missing.
class Record {
public:
    explicit Record(int n) : fValues(n > 0 ? static_cast<std::size_t>(n) : 0, 0.0) {}
    double& operator[](int i) { return fValues[static_cast<std::size_t>(i)]; }
    double operator[](int i) const { return fValues[static_cast<std::size_t>(i)]; }
    int Size() const { return static_cast<int>(fValues.size()); }

private:
    std::vector<double> fValues;
};

/// The record source the pre-clustering reads once.
class RecordIterator {
public:
    virtual ~RecordIterator() = default;
    virtual bool HasMore() const = 0;
    /// The next record (valid until the next call) or null.
    virtual Record* Next() = 0;
    virtual int GetFailReason() const = 0;
};

class ClusterVar {
public:
    enum MeasureLevel : int { Continuous = 1, Categorical = 2 };
    ClusterVar(MeasureLevel level, int categories, double low, double high)
        : fLevel(level), fCategories(categories), fLow(low), fHigh(high) {}
    MeasureLevel GetLevel() const { return fLevel; }
    int GetNumCategories() const { return fCategories; }
    double GetLow() const { return fLow; }
    double GetHigh() const { return fHigh; }

private:
    MeasureLevel fLevel;
    int fCategories;
    double fLow;
    double fHigh;
};

class ClusterVarList {
public:
    /// The argument is the list's kind; only 1 is known and it changes nothing.
    explicit ClusterVarList(int kind);
    /// A continuous variable; the two reals are accepted as its nominal range and not used.
    void AddContVar(double low, double high);
    /// A categorical variable of n categories numbered 1 to n.
    void AddCatVar(int n, ClusterVar::MeasureLevel level);
    int Size() const { return static_cast<int>(fVars.size()); }
    int GetNumCatVar() const { return fNumCat; }
    int GetNumContVar() const { return fNumCont; }
    const ClusterVar& GetVar(int i) const { return fVars[static_cast<std::size_t>(i)]; }

private:
    std::vector<ClusterVar> fVars;
    int fNumCat;
    int fNumCont;
};

/// Default clustering settings: 1000 sub-clusters at most, a fixed seed, at most 300 Lloyd
/// iterations.
struct ClusterSettings {
    int fMaxSubClusters = 1000;
    std::uint64_t fSeed = 20261217;
    int fMaxIterations = 300;
};

/// One result cluster.
class ClusterStats {
public:
    ClusterStats(int id, const ClusterVarList& vars);
    int GetId() const { return fId; }
    std::int64_t GetCaseCount() const { return fCount; }
    /// The mean and the variance (divided by the count) of the continuous variable at that
    /// position of the variable list.
    double GetMeanOfContVar(int position) const;
    double GetVarianceOfContVar(int position) const;
    /// Record counts per category, category 1 first, as long as the category count.
    const std::vector<int>& GetCountsOfCatVar(int position) const;

private:
    friend class ClusterModel;
    int fId;
    std::int64_t fCount;
    std::vector<double> fSums;
    std::vector<double> fSumSquares;
    std::vector<std::vector<int>> fCatCounts;
};

class ClusterModel {
public:
    ClusterModel(ClusterSettings settings, ClusterVarList& vars);
    ~ClusterModel();
    ClusterModel(const ClusterModel&) = delete;
    ClusterModel& operator=(const ClusterModel&) = delete;

    /// Reads the records once into sub-clusters.
    AkCommon_820::AkStatus PreCluster(RecordIterator& records);
    /// Chooses the number of clusters in lo to hi by BIC and builds them.
    AkCommon_820::AkStatus AutoCluster(int lo, int hi);
    /// Builds up to k clusters (fewer when fewer sub-clusters exist).
    AkCommon_820::AkStatus Cluster(int k);
    int GetNumOfClusters() const { return static_cast<int>(fResults.size()); }
    ClusterStats* const* BeginResultClusters() const { return fResults.data(); }
    ClusterStats* const* EndResultClusters() const { return fResults.data() + fResults.size(); }
    /// The BIC of the last clustering.
    double GetBIC() const { return fBIC; }

private:
    struct SubCluster;
    double Distance(const SubCluster& a, const SubCluster& b) const;
    void Centroid(const SubCluster& s, std::vector<double>& out) const;
    void MergeClosest();
    AkCommon_820::AkStatus RunKMeans(int k);
    double ComputeBIC() const;
    void ClearResults();

    ClusterSettings fSettings;
    ClusterVarList fVars;
    int fWidth;  // continuous variables plus all categories: the centroid coordinates
    std::vector<SubCluster*> fSubClusters;
    std::vector<ClusterStats*> fResults;
    std::int64_t fNRecords;
    bool fPreClustered;
    double fBIC;
};

/// Test seam: what a test installs to see the calls of the models. While a recorder is installed
/// every call of a model is appended to calls as its name and arguments ("PreCluster",
/// "Cluster(3)", "AutoCluster(1,10)"), and a call whose name is in failures answers that error.
/// While none is (a host's builds) the models record nothing and share no state, so builds on
/// several threads stay apart and a long-running host keeps no growing log.
struct ClusterCallRecorder {
    std::vector<std::string> calls;
    std::map<std::string, long> failures;
};

namespace ClusterTestHooks {
/// Installs recorder (null removes the one installed) and answers the one installed before. The
/// recorder stays the caller's and is used by the thread whose models it records.
ClusterCallRecorder* Install(ClusterCallRecorder* recorder);

/// A recorder installed for the lifetime of this object; the one before is put back after.
class ScopedRecorder {
public:
    ScopedRecorder() : fpPrevious(Install(&fRecorder)) {}
    ScopedRecorder(const ScopedRecorder&) = delete;
    ScopedRecorder& operator=(const ScopedRecorder&) = delete;
    ~ScopedRecorder() { Install(fpPrevious); }
    const std::vector<std::string>& Calls() const { return fRecorder.calls; }
    void FailCall(const std::string& name, long code) { fRecorder.failures[name] = code; }

private:
    ClusterCallRecorder fRecorder;
    ClusterCallRecorder* fpPrevious;
};
} // namespace ClusterTestHooks

} // namespace AkCluster_820

#endif

#ifndef CLUSTEREVAL_VLMIDISTANCE_H
#define CLUSTEREVAL_VLMIDISTANCE_H

#include <memory>
#include <vector>

namespace AkVelmoraScore_820 {

class VlmCFRecord;
class VlmClusterVarList;

/// A distance between two cluster features: a the scored case's, b a cluster's. Both measures
/// standardise by the overall variance of each continuous field, taken from the model's
/// clustering variable list at construction, times (Q - 1) / Q for a model of Q >= 2 cases.
/// The virtual slot order is part of the interface.
class VlmIDistance {
public:
    virtual ~VlmIDistance() = default;
    /// The distance of a (the case) to b (a cluster); may fill the features' caches.
    virtual double GetDistance(const VlmCFRecord* a, const VlmCFRecord* b) const = 0;
    /// Q, the sum of the clusters' case counts (1 until set).
    virtual void SetTotalCases(long totalCases) = 0;

protected:
    VlmIDistance() = default;
    VlmIDistance(const VlmIDistance&) = default;
    VlmIDistance& operator=(const VlmIDistance&) = default;
};

/// The standardised squared Euclidean distance over the continuous fields (not square-rooted):
/// the sum of (mean_a - mean_b)^2 / w over the continuous ordinals of a, leaving out a field
/// whose non-missing count is 0 in either feature; a standardising variance w equal to 0 counts
/// as 1.
class VlmEuclideanDist : public VlmIDistance {
public:
    explicit VlmEuclideanDist(const VlmClusterVarList& list);
    ~VlmEuclideanDist() override;
    double GetDistance(const VlmCFRecord* a, const VlmCFRecord* b) const override;
    void SetTotalCases(long totalCases) override;

    class EuclideanDistImp;

private:
    std::unique_ptr<EuclideanDistImp> fpImp;
};

/// The log-likelihood distance: the growth of the tightness when the case joins the cluster
/// (tightness form, without adjustment), or, with an adjustment Δ added to every variance, the
/// fall of zeta when the case is merged into a copy of the cluster (zeta form, with non-missing
/// counts). The features' tightness and zeta are cached in them (exactly -1.0: not computed).
class VlmLogLikelihoodDist : public VlmIDistance {
public:
    explicit VlmLogLikelihoodDist(const VlmClusterVarList& list);
    ~VlmLogLikelihoodDist() override;
    double GetDistance(const VlmCFRecord* a, const VlmCFRecord* b) const override;
    void SetTotalCases(long totalCases) override;
    /// Δ; the system-missing number (the default) selects the tightness form.
    void SetAdjustment(double adjustment);
    /// Per categorical field in categorical order, the end of its slice in the category counts.
    void SetCatVarCntIndex(const std::vector<int>& ends);

    class LogLikelihoodDistImp;
    /// The implementation, for the tightness and zeta of single features.
    const LogLikelihoodDistImp& GetImp() const { return *fpImp; }

private:
    std::unique_ptr<LogLikelihoodDistImp> fpImp;
};

/// The computations of the log-likelihood distance.
class VlmLogLikelihoodDist::LogLikelihoodDistImp {
public:
    explicit LogLikelihoodDistImp(const VlmClusterVarList& list);
    LogLikelihoodDistImp(const LogLikelihoodDistImp&) = delete;
    LogLikelihoodDistImp& operator=(const LogLikelihoodDistImp&) = delete;
    ~LogLikelihoodDistImp();

    /// The tightness of v, computed.
    double GetTightness(const VlmCFRecord& v) const;
    /// The tightness of the union of a and b, computed.
    double GetTightness(const VlmCFRecord& a, const VlmCFRecord& b) const;
    /// The zeta of v through its cache.
    double GetZta(const VlmCFRecord& v) const;
    /// The zeta of v, computed.
    double ComputeZta(const VlmCFRecord& v) const;
    /// The tightness of v through its cache.
    double CachedTightness(const VlmCFRecord& v) const;
    double GetDistance(const VlmCFRecord& a, const VlmCFRecord& b) const;

    long fTotalCases = 1;
    const VlmClusterVarList* fpList;
    std::vector<double> fvOverallVariances;
    double fAdjustment;
    std::vector<int> fvCatSliceEnds;

private:
    // The standardising variance of continuous ordinal i.
    double StandardVariance(size_t i) const;
    // The merged copy of the zeta form, reused from case to case.
    mutable std::unique_ptr<VlmCFRecord> fpMerged;
};

} // namespace AkVelmoraScore_820

#endif

#ifndef CLUSTEREVAL_VLMCLUSTERSTATS_H
#define CLUSTEREVAL_VLMCLUSTERSTATS_H

#include "clustereval/VlmCFRecord.h"

#include <cstddef>
#include <memory>
#include <ostream>
#include <vector>

namespace AkVelmoraScore_820 {

class VlmClusterVarList;

/// The statistics of one cluster: a copy of its cluster feature with the model's variable list
/// (not owned; it must outlive the object) and the index maps that translate a field's position
/// in the list into its place in the feature's vectors: continuous ordinal, categorical ordinal
/// and the field's slice of the category counts. Copies copy the feature and rebuild the maps.
class VlmClusterStats {
public:
    /// Copies feature when given; id 0, distance threshold -1.0. With missPropVarAdded the
    /// position after the list's last field maps to the feature's last mean (the anomaly
    /// detection model's missing-proportion variable).
    VlmClusterStats(const VlmCFRecord* feature, const VlmClusterVarList& list, bool missPropVarAdded);
    VlmClusterStats(const VlmClusterStats& other);
    VlmClusterStats& operator=(const VlmClusterStats& other);
    VlmClusterStats(VlmClusterStats&& other) noexcept;
    VlmClusterStats& operator=(VlmClusterStats&& other) noexcept;
    ~VlmClusterStats();

    /// The feature; null when constructed without one.
    const VlmCFRecord* GetCFRecord() const;
    const VlmClusterVarList& GetVarList() const;
    bool isMissPropVarAdded() const;
    int GetId() const;
    void SetId(int id);
    double GetDistThreshold() const;
    void SetDistThreshold(double threshold);

    /// The feature's N; 0 without a feature.
    int64_t GetCaseCount() const;
    /// The feature's mean of the continuous field at position; 0.0 when the position is not
    /// continuous or there is no feature.
    double GetMeanOfContVar(int position) const;
    /// (N - 1) / N times the feature's variance of the continuous field at position; -1.0 when
    /// the position is not continuous or there is no feature.
    double GetVarianceOfContVar(int position) const;
    /// A new vector with the field's slice of the category counts; empty when the position is
    /// not categorical.
    std::vector<int32_t> GetCountsOfCatVar(int position) const;
    /// A new vector with the field's slice of the category proportions; empty when the position
    /// is not categorical or the proportions are shorter than the slice's end.
    std::vector<double> GetProportionsOfCatVar(int position) const;
    /// The same slice without a copy: values points at its first proportion, count is its
    /// length; false (both untouched) when the position is not categorical or the proportions
    /// are shorter than the slice's end.
    bool GetProportionsOfCatVar(int position, const double*& values, size_t& count) const;
    /// The last mean and variance of the feature (the missing-proportion variable); false,
    /// both untouched, without a feature or without means and variances.
    bool GetMeanVarMissPropVar(double& mean, double& variance) const;
    /// The index of the field's most frequent category (the first of equal counts); false and
    /// -1 when the position is not categorical.
    bool GetModeCatIndex(int position, int& index) const;

    void Display(std::ostream& out) const;

    class ClusterStatsImp;

private:
    std::unique_ptr<ClusterStatsImp> fpImp;
};

} // namespace AkVelmoraScore_820

#endif

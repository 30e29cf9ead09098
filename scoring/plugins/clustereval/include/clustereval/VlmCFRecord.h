#ifndef CLUSTEREVAL_VLMCFRECORD_H
#define CLUSTEREVAL_VLMCFRECORD_H

#include <cstdint>
#include <ostream>
#include <vector>

namespace AkVelmoraScore_820 {

/// A cluster feature: the summary statistics of the cases of one cluster (or of one scored
/// case). The case count, the category counts of all categorical fields concatenated, the means
/// and variances of the continuous fields (by continuous ordinal), the optional non-missing
/// counts per continuous and per categorical field, the category proportions (count / N, made
/// at construction) and two caches of the cluster distances (tightness and zeta; exactly -1.0
/// means "not computed"). The caches are mutable: the distances fill them through const access.
class VlmCFRecord {
public:
    /// The value of a cache that holds nothing yet.
    static constexpr double kNotComputed = -1.0;

    /// The setters below replace one member (reusing its storage); they neither recompute the
    /// proportions nor clear the caches.
    /// Both non-missing count vectors empty.
    VlmCFRecord(long n, const std::vector<double>& means, const std::vector<double>& variances,
                const std::vector<int32_t>& categoryCounts);
    VlmCFRecord(long n, const std::vector<double>& means, const std::vector<double>& variances,
                const std::vector<int32_t>& categoryCounts, const std::vector<int32_t>& contNonMissing,
                const std::vector<int32_t>& catNonMissing);
    /// Every member but the caches, which read -1.0 in the copy.
    VlmCFRecord(const VlmCFRecord& other);
    /// As the copy constructor; assigning a record to itself does nothing.
    VlmCFRecord& operator=(const VlmCFRecord& other);
    ~VlmCFRecord() = default;

    int64_t GetN() const { return fN; }
    void SetN(int64_t n) { fN = n; }
    const std::vector<int32_t>& GetNB() const { return fvCategoryCounts; }
    void SetNB(const std::vector<int32_t>& counts) { fvCategoryCounts = counts; }
    const std::vector<double>& GetMeans() const { return fvMeans; }
    void SetMeans(const std::vector<double>& means) { fvMeans = means; }
    const std::vector<double>& GetVariances() const { return fvVariances; }
    void SetVariances(const std::vector<double>& variances) { fvVariances = variances; }
    const std::vector<int32_t>& GetCntOfNonContMissing() const { return fvContNonMissing; }
    void SetCntOfNonContMissing(const std::vector<int32_t>& counts) { fvContNonMissing = counts; }
    const std::vector<int32_t>& GetCntOfNonCatMissing() const { return fvCatNonMissing; }
    void SetCntOfNonCatMissing(const std::vector<int32_t>& counts) { fvCatNonMissing = counts; }
    const std::vector<double>& GetProportionsOfCatVar() const { return fvProportions; }
    double GetTightness() const { return fTightness; }
    void SetTightness(double tightness) const { fTightness = tightness; }
    double GetZta() const { return fZta; }
    void SetZta(double zta) const { fZta = zta; }

    /// Adds other into this record: the case counts and category counts add, each variance
    /// becomes that of the union with other taken as one point at its mean (exact for a single
    /// case), the non-missing counts add; means and proportions stay, both caches become -1.0.
    /// A variance whose other non-missing count is 0 stays; one whose own count is 0 takes
    /// other's. Entries beyond this record's vectors are not visited.
    void Merge(const VlmCFRecord& other);

    /// A labelled dump of the record.
    void Display(std::ostream& out) const;

private:
    void ComputeProportions();

    int64_t fN = 0;
    std::vector<int32_t> fvCategoryCounts;
    std::vector<double> fvMeans;
    std::vector<double> fvVariances;
    std::vector<int32_t> fvContNonMissing;
    std::vector<int32_t> fvCatNonMissing;
    std::vector<double> fvProportions;
    mutable double fTightness = kNotComputed;
    mutable double fZta = kNotComputed;
};

} // namespace AkVelmoraScore_820

#endif

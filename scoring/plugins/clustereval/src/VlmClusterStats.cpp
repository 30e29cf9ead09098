/*
 * Answers questions about one cluster by a variable's position in the variable list: mean and
 * variance for a continuous variable; counts, proportions and the most frequent category for a
 * categorical one. The implementation object holds its own copy of the cluster's feature record
 * and a pointer to the list. On construction it walks the list once and numbers the variables
 * separately within their kind, because the record keeps continuous and categorical data in
 * separate arrays. The getters turn a position into that ordinal and the ordinal into an array
 * entry or slice. A position of the wrong kind, an absent record or a short array gives a fallback
 * result.
 */
#include "clustereval/VlmClusterStats.h"

#include "clustereval/VlmClusterVarList.h"

#include <cstddef>
#include <map>

namespace AkVelmoraScore_820 {

class VlmClusterStats::ClusterStatsImp {
public:
    // The feature is copied, so the caller's record may change or go away afterwards; the list is
    // kept by address and must outlive this object. The copy has to come before BuildVarIndexMap,
    // which reads the proportions and counts from it.
    ClusterStatsImp(const VlmCFRecord* feature, const VlmClusterVarList& list, bool missPropVarAdded)
        : fpList(&list), fMissPropVarAdded(missPropVarAdded) {
        if (feature != nullptr) fpFeature = std::make_unique<VlmCFRecord>(*feature);
        BuildVarIndexMap();
    }
    // Copies the record deeply but shares the list. The maps are rebuilt from these two rather
    // than copied, so a field added to BuildVarIndexMap needs no change here, while any other new
    // field does.
    ClusterStatsImp(const ClusterStatsImp& other)
        : fpList(other.fpList), fId(other.fId), fDistThreshold(other.fDistThreshold),
          fMissPropVarAdded(other.fMissPropVarAdded) {
        if (other.fpFeature) fpFeature = std::make_unique<VlmCFRecord>(*other.fpFeature);
        BuildVarIndexMap();
    }
    // The outer class assigns by building a new object with the copy constructor, so member-wise
    // assignment is not needed.
    ClusterStatsImp& operator=(const ClusterStatsImp&) = delete;

    // Position -> ordinal maps, the category slices and the mode of every categorical field.
    void BuildVarIndexMap();
    void ComputeCatsModeIndex();
    // The categorical ordinal of position, -1 when it is not categorical.
    int CatOrdinal(int position) const {
        auto at = fCatIndex.find(position);
        return at == fCatIndex.end() ? -1 : at->second;
    }
    // The ordinal indexes the record's means and variances; -1 covers categorical positions and
    // those outside the list, except the extra missing-proportion position.
    int ContOrdinal(int position) const {
        auto at = fContIndex.find(position);
        return at == fContIndex.end() ? -1 : at->second;
    }
    // The start of categorical ordinal k's slice in the category counts.
    int SliceStart(int k) const { return k == 0 ? 0 : fCatVarCntIdx[static_cast<size_t>(k - 1)]; }

    std::unique_ptr<VlmCFRecord> fpFeature;
    // Not owned.
    const VlmClusterVarList* fpList;
    int fId = 0;
    double fDistThreshold = -1.0;
    bool fMissPropVarAdded;
    std::map<int, int> fCatIndex;
    std::map<int, int> fContIndex;
    // Running ends of the category slices, one per categorical variable. Variables with 3 and 2
    // categories give {3, 5}, so ordinal 1 owns the counts at 3 and 4.
    std::vector<int> fCatVarCntIdx;
    std::vector<int> fCatNs;
    // Indexes are relative to the variable's own slice, not to the whole count array.
    std::vector<int> fModeIndexes;
    // One flat array for all categorical variables, cut by the same slice ends as the counts; it
    // stays empty without a feature.
    std::vector<double> fProportionOfCatVar;
};

void VlmClusterStats::ClusterStatsImp::BuildVarIndexMap() {
    fCatIndex.clear();
    fContIndex.clear();
    fCatVarCntIdx.clear();
    fCatNs.clear();
    fModeIndexes.clear();
    fProportionOfCatVar.clear();
    int position = 0;
    int contOrdinal = 0;
    int catOrdinal = 0;
    int categories = 0;
    // For a list of continuous, categorical, continuous, positions 0 and 2 get continuous ordinals
    // 0 and 1, and position 1 gets categorical ordinal 0. A variable of neither kind still uses up
    // a position but enters no map.
    for (auto it = fpList->Begin(); it != fpList->End(); ++it, ++position) {
        const VlmClusterVar* var = *it;
        if (var->GetType() == VlmClusterVar::kContinuousType) {
            fContIndex[position] = contOrdinal++;
        } else if (var->GetType() == VlmClusterVar::kCategoricalType) {
            fCatIndex[position] = catOrdinal++;
            const int n = static_cast<const VlmCatVar*>(var)->GetNumCategories();
            fCatNs.push_back(n);
            categories += n;
            fCatVarCntIdx.push_back(categories);
        }
    }
    // The missing-proportion variable is not in the list, so it takes the position just past the
    // end and the next continuous ordinal. With two continuous variables and one categorical it is
    // position 3 and ordinal 2.
    if (fMissPropVarAdded) fContIndex[fpList->Size()] = contOrdinal;
    if (fpFeature) fProportionOfCatVar = fpFeature->GetProportionsOfCatVar();
    // This has to follow the loop, which fills the category numbers that cut the counts into
    // slices.
    if (catOrdinal > 0) ComputeCatsModeIndex();
}

// Walks the flat count array once, with the offset running on from one variable to the next.
// Counts {2, 1, 1, 1, 1, 4} for two variables of three categories give the modes 0 and 2.
void VlmClusterStats::ClusterStatsImp::ComputeCatsModeIndex() {
    static const std::vector<int32_t> kNoCounts;
    const std::vector<int32_t>& counts = fpFeature ? fpFeature->GetNB() : kNoCounts;
    size_t at = 0;
    for (int length : fCatNs) {
        int mode = 0;
        // Starting below zero lets a count of 0 win the first comparison, so a slice of zeros has
        // mode 0.
        long best = -1;
        for (int i = 0; i < length; ++i, ++at) {
            // A slice that runs past the feature's counts counts 0 there.
            const long count = at < counts.size() ? counts[at] : 0;
            // The strict comparison leaves a tie with the lowest category index.
            if (count > best) {
                best = count;
                mode = i;
            }
        }
        fModeIndexes.push_back(mode);
    }
}

VlmClusterStats::VlmClusterStats(const VlmCFRecord* feature, const VlmClusterVarList& list, bool missPropVarAdded)
    : fpImp(std::make_unique<ClusterStatsImp>(feature, list, missPropVarAdded)) {}

VlmClusterStats::VlmClusterStats(const VlmClusterStats& other) : fpImp(std::make_unique<ClusterStatsImp>(*other.fpImp)) {}

// The new object is complete before the old one is released, so an exception while copying leaves
// this object as it was. Pointers obtained earlier from GetCFRecord or GetProportionsOfCatVar end
// with the old object.
VlmClusterStats& VlmClusterStats::operator=(const VlmClusterStats& other) {
    if (this != &other) fpImp = std::make_unique<ClusterStatsImp>(*other.fpImp);
    return *this;
}

// A moved-from object has no implementation left; it can be destroyed or assigned to, but its
// getters must not be called.
VlmClusterStats::VlmClusterStats(VlmClusterStats&& other) noexcept = default;
VlmClusterStats& VlmClusterStats::operator=(VlmClusterStats&& other) noexcept = default;
VlmClusterStats::~VlmClusterStats() = default;

// Null when the object was built without a feature; otherwise the pointer belongs to this object.
const VlmCFRecord* VlmClusterStats::GetCFRecord() const { return fpImp->fpFeature.get(); }
const VlmClusterVarList& VlmClusterStats::GetVarList() const { return *fpImp->fpList; }
bool VlmClusterStats::isMissPropVarAdded() const { return fpImp->fMissPropVarAdded; }
int VlmClusterStats::GetId() const { return fpImp->fId; }
void VlmClusterStats::SetId(int id) { fpImp->fId = id; }
double VlmClusterStats::GetDistThreshold() const { return fpImp->fDistThreshold; }
void VlmClusterStats::SetDistThreshold(double threshold) { fpImp->fDistThreshold = threshold; }

int64_t VlmClusterStats::GetCaseCount() const { return fpImp->fpFeature ? fpImp->fpFeature->GetN() : 0; }

// The fallback 0.0 is also a possible mean, so a caller that must tell them apart has to check the
// position and the record itself.
double VlmClusterStats::GetMeanOfContVar(int position) const {
    const int i = fpImp->ContOrdinal(position);
    if (i < 0 || !fpImp->fpFeature) return 0.0;
    const std::vector<double>& means = fpImp->fpFeature->GetMeans();
    return static_cast<size_t>(i) < means.size() ? means[static_cast<size_t>(i)] : 0.0;
}

// Returns -1.0, which no variance can be, when there is nothing to read.
double VlmClusterStats::GetVarianceOfContVar(int position) const {
    const int i = fpImp->ContOrdinal(position);
    if (i < 0 || !fpImp->fpFeature) return -1.0;
    const std::vector<double>& variances = fpImp->fpFeature->GetVariances();
    if (static_cast<size_t>(i) >= variances.size()) return -1.0;
    const double n = static_cast<double>(fpImp->fpFeature->GetN());
    // Turns a variance with divisor n - 1 into one with divisor n: a stored 4/3 over 4 cases
    // becomes 3/4 * 4/3 = 1.
    return (n - 1.0) / n * variances[static_cast<size_t>(i)];
}

std::vector<int32_t> VlmClusterStats::GetCountsOfCatVar(int position) const {
    const int k = fpImp->CatOrdinal(position);
    if (k < 0 || !fpImp->fpFeature) return {};
    const std::vector<int32_t>& counts = fpImp->fpFeature->GetNB();
    const size_t start = static_cast<size_t>(fpImp->SliceStart(k));
    const size_t end = static_cast<size_t>(fpImp->fCatVarCntIdx[static_cast<size_t>(k)]);
    // A slice that is not wholly inside the counts gives an empty vector, never a shortened one.
    if (end > counts.size() || start > end) return {};
    return std::vector<int32_t>(counts.begin() + static_cast<std::ptrdiff_t>(start),
                                counts.begin() + static_cast<std::ptrdiff_t>(end));
}

std::vector<double> VlmClusterStats::GetProportionsOfCatVar(int position) const {
    const int k = fpImp->CatOrdinal(position);
    if (k < 0) return {};
    const std::vector<double>& proportions = fpImp->fProportionOfCatVar;
    const size_t start = static_cast<size_t>(fpImp->SliceStart(k));
    const size_t end = static_cast<size_t>(fpImp->fCatVarCntIdx[static_cast<size_t>(k)]);
    if (end > proportions.size() || start > end) return {};
    return std::vector<double>(proportions.begin() + static_cast<std::ptrdiff_t>(start),
                               proportions.begin() + static_cast<std::ptrdiff_t>(end));
}

// Same lookup as the overload above but without a copy: values points into this object's storage
// and lasts until it is assigned to or destroyed. On false both outputs keep their old contents.
bool VlmClusterStats::GetProportionsOfCatVar(int position, const double*& values, size_t& count) const {
    const int k = fpImp->CatOrdinal(position);
    if (k < 0) return false;
    const std::vector<double>& proportions = fpImp->fProportionOfCatVar;
    const size_t start = static_cast<size_t>(fpImp->SliceStart(k));
    const size_t end = static_cast<size_t>(fpImp->fCatVarCntIdx[static_cast<size_t>(k)]);
    if (end > proportions.size() || start > end) return false;
    values = proportions.data() + start;
    count = end - start;
    return true;
}

// Reads the last entries, where the missing-proportion variable sits when it was added. The flag
// is not looked at here, so callers check isMissPropVarAdded first. The variance is returned as
// stored, without the (n - 1) / n factor of GetVarianceOfContVar.
bool VlmClusterStats::GetMeanVarMissPropVar(double& mean, double& variance) const {
    if (!fpImp->fpFeature) return false;
    const std::vector<double>& means = fpImp->fpFeature->GetMeans();
    const std::vector<double>& variances = fpImp->fpFeature->GetVariances();
    if (means.empty() || variances.empty()) return false;
    mean = means.back();
    variance = variances.back();
    return true;
}

bool VlmClusterStats::GetModeCatIndex(int position, int& index) const {
    const int k = fpImp->CatOrdinal(position);
    if (k < 0 || static_cast<size_t>(k) >= fpImp->fModeIndexes.size()) {
        index = -1;
        return false;
    }
    index = fpImp->fModeIndexes[static_cast<size_t>(k)];
    return true;
}

namespace {

template <typename T>
void DisplaySized(std::ostream& out, const char* label, const std::vector<T>& values) {
    out << label << values.size() << "\n";
    for (const T& value : values) out << value << "  ";
    out << "\n";
}

} // namespace

void VlmClusterStats::Display(std::ostream& out) const {
    const ClusterStatsImp& imp = *fpImp;
    out << "Start VlmClusterStats display\n";
    out << "Cluster ID : " << imp.fId << "\n";
    out << "Number of Categorical variable: " << imp.fCatIndex.size() << "\n";
    out << "Categorical variable Index:\n";
    for (const auto& entry : imp.fCatIndex) out << entry.first << "; CatVarIndex: " << entry.second << "\n";
    out << "Number of Continuous variable: " << imp.fContIndex.size() << "\n";
    out << "Continuous variable Index:\n";
    for (const auto& entry : imp.fContIndex) out << entry.first << "; ContVarIndex: " << entry.second << "\n";
    DisplaySized(out, "fCatVarCntIdx : size = ", imp.fCatVarCntIdx);
    DisplaySized(out, "fCatNs : size = ", imp.fCatNs);
    out << "Indice of mode category  ( size = " << imp.fModeIndexes.size() << " )\n";
    for (int mode : imp.fModeIndexes) out << mode << "  ";
    out << "\n";
    DisplaySized(out, "fProportionOfCatVar: size = ", imp.fProportionOfCatVar);
    if (imp.fpFeature) imp.fpFeature->Display(out);
    out << "End of VlmClusterStats display\n\n";
}

} // namespace AkVelmoraScore_820

/*
 * Gathers a column's range or total weight while records stream past and turns that into ascending
 * cut values for its bins. BinningSpec is a reference-counted handle on a BinningSpecImp, which
 * holds the request and the running figures. UpdateColumnInfo has to see every record before
 * BinningAlg::DoBinning is called, because both methods start from the finished figures. The
 * equal-percentile method also reads the values back in sorted order, while equal intervals need
 * only the minimum and maximum.
 */
#include "treeinput/BinningSpec.h"

#include <cfloat>
#include <cmath>

#include "treecommon/SystemMissing.h"

namespace tia {

BinningSpecImp::BinningSpecImp(int)
    : fMissingValue(systemMissingValue()), fMinimum(systemMissingValue()), fMaximum(systemMissingValue()) {}

// A count below 2 is ignored and the earlier one stays.
void BinningSpecImp::SetNumIntervals(int n) {
    if (n > 1) fNumIntervals = n;
}

void BinningSpecImp::SetBinOption(int option) {
    if (option == kEqualPercentiles || option == kEqualIntervals) fBinOption = option;
}

void BinningSpecImp::SetTieRule(int rule) {
    if (rule >= kLowestRank && rule <= kDenseRank) fTieRule = rule;
}

// The bin option must be set before the first call, since it decides which figures are collected.
// A minimum still at system-missing means that no value has been counted yet.
void BinningSpecImp::UpdateColumnInfo(double value, double weight) {
    if (value == fMissingValue) return;
    if (fBinOption == kEqualIntervals) {
        if (fMinimum == systemMissingValue()) {
            fMinimum = value;
            fMaximum = value;
        } else if (value < fMinimum) {
            fMinimum = value;
        } else if (value > fMaximum) {
            fMaximum = value;
        }
    } else {
        fTotalWeight += weight;
    }
}

BinningSpec::BinningSpec() : fpBody(new BinningSpecImp(0)) { AkTree_800::RefCount::AddRef(fpBody); }

BinningSpec::BinningSpec(int numIntervals, int binOption) : BinningSpec() {
    SetNumIntervals(numIntervals);
    SetBinOption(binOption);
}

BinningSpec::BinningSpec(BinningSpecImp* body) : fpBody(body != nullptr ? body : new BinningSpecImp(0)) {
    AkTree_800::RefCount::AddRef(fpBody);
}

BinningSpec::BinningSpec(const BinningSpec& other) : fpBody(other.fpBody) { AkTree_800::RefCount::AddRef(fpBody); }

// Adding the new reference first and comparing bodies keeps self-assignment from releasing the
// body in use.
BinningSpec& BinningSpec::operator=(const BinningSpec& other) {
    if (fpBody != other.fpBody) {
        AkTree_800::RefCount::AddRef(other.fpBody);
        AkTree_800::RefCount::Release(fpBody);
        fpBody = other.fpBody;
    }
    return *this;
}

BinningSpec::~BinningSpec() { AkTree_800::RefCount::Release(fpBody); }

std::vector<double> BinningAlg::DoBinning(const BinningSpecImp& spec, DoubleIterator* sorted) {
    if (spec.GetBinOption() == BinningSpecImp::kEqualIntervals) return DoEqualIntervalBinning(spec);
    if (spec.GetTotalWeight() > 0.0 && sorted != nullptr) return DoEqualPercentileBinning(spec, *sorted);
    return {};
}

// With minimum 0, maximum 10 and 5 intervals the width is 2 and the cuts are 2, 4, 6, 8 and
// DBL_MAX, so rounding in the last step cannot leave the maximum outside the top bin.
std::vector<double> BinningAlg::DoEqualIntervalBinning(const BinningSpecImp& spec) {
    std::vector<double> cuts;
    // A column without one counted value has no range: cutting at the system-missing value would
    // give bins that mean nothing, so it gets no cut values, as an empty column does under the
    // equal-percentile option.
    if (spec.GetMinimum() == systemMissingValue()) return cuts;
    const int k = spec.GetNumIntervals();
    const double width = (spec.GetMaximum() - spec.GetMinimum()) / k;
    cuts.reserve(static_cast<std::size_t>(k));
    for (int j = 1; j <= k; ++j) cuts.push_back(spec.GetMinimum() + j * width);
    cuts.back() = DBL_MAX;
    return cuts;
}

namespace {

// The rank of a group of tied values, where cum is the weight of the groups before it. With cum 4
// and group weight 3 the lowest rank is 5, the highest 7 and the mean 6; the dense rank is the
// count of earlier groups, starting at 0.
double GroupRank(int rule, double cum, double groupWeight, int groups) {
    switch (rule) {
    case BinningSpecImp::kLowestRank:
        return groupWeight >= 1.0 ? cum + 1.0 : cum;
    case BinningSpecImp::kHighestRank:
        return cum + groupWeight;
    case BinningSpecImp::kMeanRank:
        return groupWeight >= 1.0 ? cum + (groupWeight + 1.0) / 2.0 : cum + groupWeight / 2.0;
    default:
        return groups;
    }
}

} // namespace

std::vector<double> BinningAlg::DoEqualPercentileBinning(const BinningSpecImp& spec, DoubleIterator& sorted) {
    std::vector<double> cuts;
    const int k = spec.GetNumIntervals();
    const int rule = spec.GetTieRule();
    const double missing = spec.GetMissingValue();
    double cum = 0.0;
    int groups = 0;
    int previousBin = -1;
    bool haveGroup = false;
    double groupValue = 0.0;
    double groupWeight = 0.0;
    int weighted = -1;  // decided by the first record

    // Groups falling in the same bin overwrite its cut, so a cut ends as the largest value of its
    // bin. Values 1, 2, 3, 4 of weight 1 with k = 2 and mean ranks give bins 0, 0, 1, 1 and cuts 2
    // and 4. The missing group adds nothing to cum, just as UpdateColumnInfo left it out of the
    // total weight.
    auto closeGroup = [&]() {
        if (!haveGroup || groupValue == missing) return;
        const double rank = GroupRank(rule, cum, groupWeight, groups);
        const int bin = static_cast<int>(std::floor(k * rank / (spec.GetTotalWeight() + 1.0)));
        if (!cuts.empty() && bin == previousBin) {
            cuts.back() = groupValue;
        } else {
            cuts.push_back(groupValue);
        }
        previousBin = bin;
        cum += groupWeight;
        ++groups;
    };

    while (sorted.HasMore() == 0) {
        AkTree_800::TRecord<double>* record = sorted.Next();
        if (record == nullptr || record->GetSize() == 0) continue;
        if (weighted < 0) weighted = record->GetSize() >= 2 ? 1 : 0;
        const double value = (*record)[0];
        const double weight = weighted == 1 && record->GetSize() >= 2 ? (*record)[1] : 1.0;
        // Ties are found by comparing neighbours only, which is why the input must be sorted.
        if (haveGroup && value == groupValue) {
            groupWeight += weight;
            continue;
        }
        closeGroup();
        haveGroup = true;
        groupValue = value;
        groupWeight = weight;
    }
    // No later value closes the last group; with empty input this does nothing.
    closeGroup();
    return cuts;
}

} // namespace tia

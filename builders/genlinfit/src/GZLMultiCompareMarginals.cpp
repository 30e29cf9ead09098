#include "genlinfit/GZLMultiCompareMarginals.h"

#include "genlinfit/GZLMarginals.h"
#include "genlinfit/GZLStatus.h"

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkStatus;
using namespace GZLStatus;

GZLMultiCompareMarginals::GZLMultiCompareMarginals(GZLMarginals& owner) : fMarginals(owner) {}

bool GZLMultiCompareMarginals::GetEmmeansFactorIndices(int s, std::vector<int>& out, bool setMembers) {
    (void)s;
    (void)setMembers;
    out.clear();
    return true;
}

void GZLMultiCompareMarginals::SetCompleteEMCellCats(int row, const std::vector<int>& levels,
                                                     const std::vector<int>& factors) {
    (void)row;
    (void)levels;
    (void)factors;
}

AkStatus GZLMultiCompareMarginals::DoAfterCompleteLMatrix(int s) {
    (void)s;
    return Error(kInternalError);
}

void GZLMultiCompareMarginals::ProcessIncompleteTestFactors(int row, int n, const GZLKey<int>& key,
                                                            const CellList& list) {
    (void)row;
    (void)n;
    (void)key;
    (void)list;
}

AkStatus GZLMultiCompareMarginals::DoAfterSetEmmeansTest(int t) {
    (void)t;
    return Error(kInternalError);
}

AkStatus GZLMultiCompareMarginals::GetTableFactors(int s, TableFactors& out) {
    (void)s;
    out.clear();
    return Error(kInternalError);
}

AkStatus GZLMultiCompareMarginals::GetPairwiseEmmeansTests(int s, int t, int j, TableFactors& tableFactors,
                                                           std::vector<int>& categories,
                                                           ReVero_820::AkEmmeansStats& stats) {
    (void)s;
    (void)t;
    (void)j;
    (void)tableFactors;
    (void)categories;
    (void)stats;
    return Error(kInternalError);
}

int GZLMultiCompareMarginals::GetNPairwiseEmmeansTests(int s, int t) { return fMarginals.GetNPairwiseEmmeansTests(s, t); }

void GZLMultiCompareMarginals::PushCompareFactors(int i, std::vector<int>& out) const {
    const std::vector<int>& cats = fvTestCats[static_cast<std::size_t>(i)];
    for (std::size_t f = 0; f < fvTestFactors.size() && f < cats.size(); ++f)
        out.push_back(cats[f]);
}

} // namespace GZLM_NAMESPACE_800

// Marginal-means cells of designs in which some effect lacks level combinations.
#include "genlinfit/GZLMarginals.h"

#include "genlinfit/GZLStatus.h"

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkStatus;
using namespace GZLStatus;

AkStatus GZLMarginals::ComputeIncompleteCounts(int effect) {
    (void)effect;
    if (!fStatus.IsError())
        fStatus = Error(kInternalError);
    return fStatus;
}

bool GZLMarginals::GetParameterIndices(const std::vector<int>& levels, std::vector<int>& out) const {
    (void)levels;
    out.clear();
    return false;
}

void GZLMarginals::UpdateHashtable(int s, GZLKey<int>& key, const std::vector<int>& indices) {
    (void)s;
    (void)key;
    (void)indices;
}

AkStatus GZLMarginals::SetIncompleteLMatrix(int s) {
    (void)s;
    if (!fStatus.IsError())
        fStatus = Error(kInternalError);
    return fStatus;
}

void GZLMarginals::ProcessIncompleteTestFactors(int row, int n, const GZLKey<int>& key, const CellList& list) {
    (void)row;
    (void)n;
    (void)key;
    (void)list;
}

AkStatus GZLMarginals::SetIncompleteEmmeansTest(int t) {
    (void)t;
    return Error(kInternalError);
}

} // namespace GZLM_NAMESPACE_800

// Pairwise comparisons of marginal means within one test, with their overall test.
#include "genlinfit/GZLMarginals.h"

#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkMV.h"

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using namespace GZLStatus;

int GZLMarginals::GetNPairwiseEmmeansTests(int s, int t) {
    (void)s;
    (void)t;
    return -1;
}

AkStatus GZLMarginals::GetPairwiseEmmeansTests(int s, int t, int j, TableFactors& tableFactors,
                                               std::vector<int>& categories, ReVero_820::AkEmmeansStats& stats) {
    (void)s;
    (void)t;
    (void)j;
    (void)tableFactors;
    (void)categories;
    (void)stats;
    return Error(kInternalError);
}

AkStatus GZLMarginals::ComputePairwiseEmmeansTests(int s, int t, int j, TableFactors& tableFactors,
                                                   std::vector<int>& categories, ReVero_820::AkEmmeansStats& stats) {
    (void)s;
    (void)t;
    (void)j;
    (void)tableFactors;
    (void)categories;
    (void)stats;
    return Error(kInternalError);
}

double GZLMarginals::ComputeAdjPercentile(int method, int m) const {
    (void)method;
    (void)m;
    return AkMV::Missing();
}

void GZLMarginals::ProcessSequentialAdjustment(int m, int method) {
    (void)m;
    (void)method;
}

AkStatus GZLMarginals::GetPairwiseOverallTest(int s, int t, TableFactors& tableFactors,
                                              ReVero_820::AkTestStats& overall) {
    (void)s;
    (void)t;
    (void)tableFactors;
    (void)overall;
    return Error(kInternalError);
}

bool GZLMarginals::GetPWCombinations(int s, std::vector<std::vector<int>>& combinations) {
    (void)s;
    combinations.clear();
    return false;
}

} // namespace GZLM_NAMESPACE_800

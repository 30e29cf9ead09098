#ifndef GLMMFIT_GLMMEMMEANSQUERIES_H
#define GLMMFIT_GLMMEMMEANSQUERIES_H

#include "lsqcore/AkEmmeansSpec.h"
#include "lsqcore/AkEmmeansStats.h"
#include "lsqcore/AkTestStats.h"
#include "statbase/core/AkStatus.h"

#include <utility>
#include <vector>

namespace AkGLMM_800 {

class GLMMOutputStats;

// The marginal-means queries that the statistical-output writer places in its marginal-means
// groups: the means of the most significant factor effects, the means of the requested tables,
// their contrast tests per slice, the pairwise comparisons and the overall tests. The output
// statistics answer them (ForOutputStats); the writer reads them through this view only, so that
// every answer the statistics libraries can give, their failures included, can be put to it.
class GLMMEmmeansQueries {
public:
    virtual ~GLMMEmmeansQueries() = default;

    virtual int GetNTopSigFactorEffects() const = 0;
    virtual std::vector<int> GetTopSigFactorEffects() const = 0;
    virtual AkCommon_820::AkStatus GetTopFactorEffectEmmeans(int k, int& effect, const ReVero_820::AkEmmeansSpec*& spec,
                                                             std::vector<ReVero_820::AkEmmeansStats>& stats) = 0;
    virtual AkCommon_820::AkStatus GetEmmeansStats(int i, const ReVero_820::AkEmmeansSpec*& spec,
                                                   std::vector<ReVero_820::AkEmmeansStats>& stats) = 0;
    virtual int GetNEmmeansTests(int i, AkCommon_820::AkStatus& status) = 0;
    virtual AkCommon_820::AkStatus GetEmmeansTests(int i, int j, std::vector<std::pair<int, int>>& cells,
                                                   std::vector<int>& categories,
                                                   std::vector<ReVero_820::AkTestStats>& tests,
                                                   ReVero_820::AkTestStats& overall) = 0;
    virtual int GetNPairwiseEmmeansTests(int i, int j) = 0;
    virtual AkCommon_820::AkStatus GetPairwiseEmmeansTests(int i, int j, int k, std::vector<std::pair<int, int>>& cells,
                                                           std::vector<int>& categories,
                                                           ReVero_820::AkEmmeansStats& diff) = 0;
    virtual AkCommon_820::AkStatus GetPairwiseOverallTest(int i, int j, std::vector<std::pair<int, int>>& cells,
                                                          ReVero_820::AkTestStats& test) = 0;

    // The queries answered by the output statistics (not owned; must outlive the view).
    static GLMMEmmeansQueries* ForOutputStats(GLMMOutputStats& stats);
};

} // namespace AkGLMM_800

#endif

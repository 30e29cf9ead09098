// The estimated marginal means of the output statistics: the selection of the most significant
// factor effects, the set-up of the marginal-means objects and the queries.

#include "glmmfit/estimation/GLMMOutputStats.h"

#include "GLMMOutStatsImpl.h"
#include "genlinfit/GZLOutputStats.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using GZLM_NAMESPACE_800::GZLOutputStats;
using ReVero_820::AkEmmeansSpec;
using ReVero_820::AkEmmeansStats;
using ReVero_820::AkMarginals;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkTestStats;

namespace {

// At most this many significant factor effects get their marginal means prepared.
constexpr int kMaxTopSigEffects = 10;
// Effects of up to this many factors (and no covariate) can be selected.
constexpr int kMaxSelectedWays = 3;

// This is the common answer of the queries when there is no object that could supply the means.
AkStatus NoMarginalMeans() { return GLMMStatus::Error(GLMMStatus::kInternalError); }

} // namespace

bool GLMM::compareAsc(std::pair<int, double> a, std::pair<int, double> b) {
    // Comparisons with a NaN are false, which keeps the order a strict weak one for numbers.
    return a.second < b.second;
}

// ---- selection

AkStatus GLMMOutputStats::SelectTopNSignificantEffects(const ReVero_820::AkModelTestStats* tests,
                                                       const std::vector<ReVero_820::AkModelEffect>& effects,
                                                       bool interceptUsed, double confidenceLevel,
                                                       std::vector<std::pair<int, int>>& out, int n) {
    // The default status is returned in every case. Without tests the output list is not touched,
    // so the caller should pass an empty one, as CreateMarginals does.
    const AkStatus ok;
    if (tests == nullptr || tests->GetNTests() == 0)
        return ok;
    // A confidence level of 0.95 gives a limit of about 0.05. The comparison below is strict, so
    // an effect exactly at the limit is not selected.
    const double alpha = 1.0 - confidenceLevel;
    // Lists of (effect, significance) by number of factors: index 0 one-way ... 2 three-way.
    std::vector<std::pair<int, double>> byWays[kMaxSelectedWays];
    // With an intercept the first test belongs to it and not to an effect. Test 1 is then effect
    // 0, and t - first turns a test number into an effect index.
    const int first = interceptUsed ? 1 : 0;
    for (int t = first; t < tests->GetNTests(); ++t) {
        const int e = t - first;
        // More tests than effects can be present. The surplus ones have no effect to refer to, and
        // as e grows with t the loop can end here.
        if (e >= static_cast<int>(effects.size()))
            break;
        const AkTestStats* test = tests->GetTestStats(t);
        if (test == nullptr)
            continue;
        const double sig = test->GetSig();
        // A significance that is missing or not a number is dropped here, which also keeps such
        // values out of the sort below.
        if (AkMV::IsMissing(sig) || std::isnan(sig) || !(sig < alpha))
            continue;
        const ReVero_820::AkModelEffect& effect = effects[static_cast<std::size_t>(e)];
        const int ways = effect.GetNFactors();
        // The test for 1 to 3 factors also protects the index ways - 1 into the array of lists.
        if (effect.GetNCovariates() > 0 || ways < 1 || ways > kMaxSelectedWays)
            continue;
        byWays[ways - 1].emplace_back(e, sig);
    }
    std::size_t total = 0;
    for (auto& list : byWays) {
        // Each list is sorted with the smallest significance first, so a cut at the maximum number
        // drops the weakest effects. The order of effects with equal significance is not defined.
        std::sort(list.begin(), list.end(), GLMM::compareAsc);
        total += list.size();
    }
    // The result never has more entries than effects were found, and a negative n counts as 0.
    // With n = 10 and 4 effects found the size is 4, and all placeholders written below get
    // replaced.
    const int size = std::min(std::max(n, 0), static_cast<int>(total));
    out.assign(static_cast<std::size_t>(size), std::make_pair(-1, 0));
    int position = 0;
    // Effects with more factors take precedence over more significant ones with fewer. With 2
    // three-way, 5 two-way and 6 one-way effects and a limit of 10, the result holds 2, 5 and then
    // the 3 most significant one-way effects.
    for (int ways = kMaxSelectedWays; ways >= 1; --ways)
        AddCurrentWaysSignificantEffects(byWays[ways - 1], out, position, size, ways);
    return ok;
}

void GLMMOutputStats::AddCurrentWaysSignificantEffects(const std::vector<std::pair<int, double>>& list,
                                                       std::vector<std::pair<int, int>>& out, int& position, int n,
                                                       int ways) {
    // The position is shared across the calls for the different numbers of factors, so each call
    // continues where the last one stopped. The limit also respects the real length of the output,
    // so nothing is written past its end.
    const int limit = std::min(n, static_cast<int>(out.size()));
    for (const auto& entry : list) {
        if (position >= limit)
            return;
        out[static_cast<std::size_t>(position++)] = std::make_pair(entry.first, ways);
    }
}

// ---- set-up

AkStatus GLMMOutputStats::GLMMOutStatsImpl::CreateMarginals(const ReVero_820::AkSymMatrix* covariance,
                                                           ReVero_820::AkSatterthwaite* satterthwaite) {
    // The light design has to know the target and all fixed parameters before the marginal means
    // are built on it. Parameters are added to it, so this function is meant to run once per
    // object.
    fLiteDesign.SetDepVar(fSettings.GetDependent());
    for (const ReVero_820::AkRegrParameter& p : fvBetaParameters)
        fLiteDesign.AddRegrParameter(p);

    // Request 0 is the grand mean; request k + 1 the means of the k-th selected effect.
    const AkEmmeansSpec& options = fSettings.GetEmmeansOptions();
    std::vector<AkEmmeansSpec> requests(1, options);
    const std::vector<ReVero_820::AkModelEffect>& effects = fSettings.GetModelEffects();
    if (!effects.empty()) {
        std::vector<std::pair<int, int>> top;
        // Without type III tests the selection stays empty and the status is good. Only the grand
        // mean is then requested.
        fStatus = SelectTopNSignificantEffects(fpTypeIIIModelTestStats, effects, fSettings.GetInterceptUse(),
                                               fSettings.GetConfidenceLevel(), top, kMaxTopSigEffects);
        if (fStatus.IsError())
            return fStatus;
        for (const auto& selected : top) {
            // This skips entries without a valid effect, such as the placeholder -1, before the
            // index is used.
            if (selected.first < 0 || selected.first >= static_cast<int>(effects.size()))
                continue;
            // The request inherits the options of the settings and replaces only the factors. The
            // nest levels are cleared because they would belong to other factors than those of the
            // selected effect.
            AkEmmeansSpec request(options);
            request.GetFactors() = effects[static_cast<std::size_t>(selected.first)].GetFactors();
            request.GetFactorsNestLevel().clear();
            requests.push_back(request);
            // Both lists must grow together, since GetTopFactorEffectEmmeans takes entry k of this
            // list and request k + 1. If effects 4 and 1 are selected, requests 1 and 2 hold their
            // means.
            fvTopSigEffects.push_back(selected.first);
        }
    }

    const ReVero_820::AkFactorCounts* counts = fpFactorTables;
    const AkConst::LinkType link = fSettings.GetLinkType();
    const double linkParam = fSettings.GetLinkParam();
    fpOverallMarginals = std::make_unique<AkMarginals>(fSettings, requests, fLiteDesign, fvBetaParamEstimates,
                                                       *fpCancelInfo, fvMeanValues, counts, link, linkParam);
    // The estimates alone do not allow tests, so covariance, redundancy and degrees of freedom are
    // supplied in this second step, after the object was created.
    fStatus = fpOverallMarginals->SetEmmeansTesting(covariance, fBetaRedundancy, fNDegFreedom, satterthwaite);

    // The means the user asked for get their own object only in the mixed-model case. A
    // generalized linear model fit answers those queries itself, see QueryRequestedMeans.
    if (fSettings.GetNEmmeansSpecs() > 0 && fpGZLOutputStats == nullptr) {
        fpCustomMarginals = std::make_unique<AkMarginals>(fSettings, fSettings.GetEmmeans(), fLiteDesign,
                                                          fvBetaParamEstimates, *fpCancelInfo, fvMeanValues, counts,
                                                          link, linkParam);
        fStatus = fpCustomMarginals->SetEmmeansTesting(covariance, fBetaRedundancy, fNDegFreedom, satterthwaite);
    }
    return fStatus;
}

// ---- queries

AkStatus GLMMOutputStats::GetOverallEmmeans(AkEmmeansStats& out) const {
    if (!fpImpl->fpOverallMarginals)
        return NoMarginalMeans();
    const AkEmmeansSpec* spec = nullptr;
    const AkRectMatrix* l = nullptr;
    std::vector<AkEmmeansStats> list;
    // Request 0 is the grand mean. The specification and the matrix are needed for the call but
    // are not handed to the caller.
    const AkStatus status = fpImpl->fpOverallMarginals->GetEmmeansStats(0, spec, l, list);
    // On an error or an empty result the output keeps the caller's values, so the status should be
    // checked before it is read.
    if (!status.IsError() && !list.empty())
        out = list.front();
    return status;
}

AkStatus GLMMOutputStats::GetTopFactorEffectEmmeans(int k, int& effect, const AkEmmeansSpec*& spec,
                                                    std::vector<AkEmmeansStats>& stats) const {
    // An index out of range and missing marginal means are treated alike: all outputs are reset,
    // with -1 as the effect, so that no values of an earlier call remain.
    if (k < 0 || k >= GetNTopSigFactorEffects() || !fpImpl->fpOverallMarginals) {
        effect = -1;
        spec = nullptr;
        stats.clear();
        return NoMarginalMeans();
    }
    effect = fpImpl->fvTopSigEffects[static_cast<std::size_t>(k)];
    const AkRectMatrix* l = nullptr;
    // The shift by one skips the grand mean, so k = 0 reads request 1.
    return fpImpl->fpOverallMarginals->GetEmmeansStats(k + 1, spec, l, stats);
}

// The queries pass two callables, one for the fit and one for the marginal-means object, and
// exactly one of them runs, or none if neither source exists. The fit takes precedence. The
// outcome is also stored in fStatus, where GetStatus finds it.
template <class OnFit, class OnRequested>
AkStatus GLMMOutputStats::GLMMOutStatsImpl::QueryRequestedMeans(OnFit onFit, OnRequested onRequested) {
    if (fpGZLOutputStats != nullptr)
        fStatus = onFit(*fpGZLOutputStats);
    else if (fpCustomMarginals)
        fStatus = onRequested(*fpCustomMarginals);
    else
        fStatus = NoMarginalMeans();
    return fStatus;
}

// The index i counts the requested means, not the selected effects. Those are reached through
// GetTopFactorEffectEmmeans.
AkStatus GLMMOutputStats::GetEmmeansStats(int i, const AkEmmeansSpec*& spec, std::vector<AkEmmeansStats>& stats) {
    const AkRectMatrix* l = nullptr;
    return fpImpl->QueryRequestedMeans([&](GZLOutputStats& fit) { return fit.GetEmmeansStats(i, spec, l, stats); },
                                       [&](AkMarginals& means) { return means.GetEmmeansStats(i, spec, l, stats); });
}

int GLMMOutputStats::GetNEmmeansTests(int i, AkStatus& status) {
    // The count is set inside the callables, so it stays 0 when there is no source and the status
    // reports the error.
    int n = 0;
    status = fpImpl->QueryRequestedMeans(
        [&](GZLOutputStats& fit) {
            AkStatus s;
            n = fit.GetNEmmeansTests(i, s);
            return s;
        },
        [&](AkMarginals& means) {
            AkStatus s;
            n = means.GetNEmmeansTests(i, s);
            return s;
        });
    return n;
}

AkStatus GLMMOutputStats::GetEmmeansTests(int i, int j, std::vector<std::pair<int, int>>& cells,
                                          std::vector<int>& categories, std::vector<AkTestStats>& tests,
                                          AkTestStats& overall) {
    // The contrast matrix is not passed on.
    AkRectMatrix* l = nullptr;
    // Both sources receive the same arguments in the same order, so the caller cannot tell which
    // of them answered.
    return fpImpl->QueryRequestedMeans(
        [&](GZLOutputStats& fit) { return fit.GetEmmeansTests(i, j, cells, categories, l, tests, overall); },
        [&](AkMarginals& means) { return means.GetEmmeansTests(i, j, cells, categories, l, tests, overall); });
}

AkStatus GLMMOutputStats::GetPairwiseEmmeansTests(int i, int j, int k, std::vector<std::pair<int, int>>& cells,
                                                  std::vector<int>& categories, AkEmmeansStats& diff) {
    // The outputs are captured by reference and written directly by the source that answers.
    // Without a source they are left unchanged, and only the returned status shows it.
    return fpImpl->QueryRequestedMeans(
        [&](GZLOutputStats& fit) { return fit.GetPairwiseEmmeansTests(i, j, k, cells, categories, diff); },
        [&](AkMarginals& means) { return means.GetPairwiseEmmeansTests(i, j, k, cells, categories, diff); });
}

AkStatus GLMMOutputStats::GetPairwiseOverallTest(int i, int j, std::vector<std::pair<int, int>>& cells,
                                                 AkTestStats& test) {
    return fpImpl->QueryRequestedMeans(
        [&](GZLOutputStats& fit) { return fit.GetPairwiseOverallTest(i, j, cells, test); },
        [&](AkMarginals& means) { return means.GetPairwiseOverallTest(i, j, cells, test); });
}

int GLMMOutputStats::GetNPairwiseEmmeansTests(int i, int j) {
    // The calls return a plain count and no status, so this query selects its source itself, in
    // the same order as QueryRequestedMeans, and leaves fStatus untouched. Without a source the
    // count is 0.
    if (fpImpl->fpGZLOutputStats != nullptr)
        return fpImpl->fpGZLOutputStats->GetNPairwiseEmmeansTests(i, j);
    if (fpImpl->fpCustomMarginals)
        return fpImpl->fpCustomMarginals->GetNPairwiseEmmeansTests(i, j);
    return 0;
}

} // namespace AkGLMM_800

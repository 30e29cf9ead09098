#ifndef GENLINFIT_GEEMODELEFFECTTESTGSS_H
#define GENLINFIT_GEEMODELEFFECTTESTGSS_H

#include "genlinfit/GEEOptimizer.h"
#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLSettings.h"
#include "lsqcore/AkModelTestStats.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

// Diagnostic switch, off at load: the effect-test runs over constrained refits write the number
// of effects and, per effect, its L matrix, the constrained estimator before and after the
// constraints are expanded, and its starting and final estimates to the display stream.
extern "C" {
extern bool bDisplay_ModelEffectTest_LR;
}

namespace GZLM_NAMESPACE_800 {

class GZLSeqQuad;

// Generalized score tests of the effects of a fitted GEE model. Each effect with hypothesis
// matrix L (the Wald test's) is refitted under L b = 0 over the GEE estimating equations; at the
// constrained estimates b~, with U the gradient, I the information (negated Hessian) and M the
// robust middle part of a post-estimation pass there,
//     T = (L I^-1 U)' (L I^-1 M I^-1 L')^- (L I^-1 U),
// generalized inverses taken where I or the middle matrix is singular. The degrees of freedom
// count the effect's non-aliased parameters; the significance is the upper chi-square tail.
// A failing effect never stops the others. The optimizer and the test list must outlive a run;
// the results stay in the object.
class GEEModelEffectTestGSS {
public:
    /// Takes the scale and the negative binomial k of the fitted optimizer.
    GEEModelEffectTestGSS(const GZLSettings& settings, GEEOptimizer& optimizer);
    GEEModelEffectTestGSS(const GEEModelEffectTestGSS&) = delete;
    GEEModelEffectTestGSS& operator=(const GEEModelEffectTestGSS&) = delete;
    ~GEEModelEffectTestGSS();

    /// Tests every effect of the list (Type I runs report to the settings' Type I iteration
    /// listener). Per effect: 130085 until a statistic is computed (an ordinal model's
    /// thresholds are never tested), 130083 without an L matrix, 130090 when the constraints
    /// cannot be expanded, 130094 when a generalized inverse loses rank consistency, else the
    /// statuses of the refit and of the post-estimation pass. Answers the overall status: error
    /// 130086 when every effect failed and not all of them for a missing L matrix.
    AkCommon_820::AkStatus DoModelEffectTestGSS(const ReVero_820::AkModelTestStats* tests, bool typeI);

    /// Per effect: statistic, degrees of freedom, significance (missing where not computed).
    const std::vector<std::vector<double>>& GetScoreStats() const { return fScoreStats; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    const std::vector<AkCommon_820::AkStatus>& GetStatusEff() const { return fStatusEff; }
    const std::vector<GZLConst_800::StoppingCriteria>& GetStoppingCrits() const { return fStoppingCrits; }

    void Display() const;

private:
    // The robust middle part of a post-estimation pass at the constrained estimates.
    AkCommon_820::AkStatus ComputePartCovMatrix(const GZLSeqQuad* quad, const ReVero_820::AkSymMatrix& workCorrelation,
                                                ReVero_820::AkSymMatrix& middle);
    // The statistic, degrees of freedom and significance of the effect.
    AkCommon_820::AkStatus ComputeScoreStats(const ReVero_820::AkRectMatrix* l, const ReVero_820::AkSymMatrix& middle,
                                             const GZLSeqQuad* quad, int effect);
    // Generalized inverse with the diagonal floored at 1e-12 of its largest element; error
    // 130094 when the rank disagrees with the accepted rows.
    AkCommon_820::AkStatus ComputeInverse(const ReVero_820::AkSymMatrix& a, ReVero_820::AkSymMatrix& inverse,
                                          ReVero_820::AkBitSet& nonRedundant);

    const GZLSettings& fSettings;
    double fScale;
    GEEOptimizer* fOptimizer;
    double fDistParam;
    std::vector<std::vector<double>> fScoreStats;
    std::vector<GZLConst_800::StoppingCriteria> fStoppingCrits;
    std::vector<AkCommon_820::AkStatus> fStatusEff;
    AkCommon_820::AkStatus fStatus;
    // The reference non-aliased set of the run.
    ReVero_820::AkBitSet fNonAliased;
};

} // namespace GZLM_NAMESPACE_800

#endif

#ifndef GENLINFIT_GZLTYPEIIILRSTATS_H
#define GENLINFIT_GZLTYPEIIILRSTATS_H

#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLInference.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "statbase/core/AkStatus.h"

#include <vector>

// Diagnostic switch, off at load: the Type III likelihood-ratio tests dump every constrained
// fit and, at the end, their rows.
extern "C" {
extern bool bDisplay_TypeIIILR;
}

namespace GZLM_NAMESPACE_800 {

// Type III likelihood-ratio tests of the effects of a GZLM fit: for each Wald Type III test the
// model is refitted under that test's hypothesis L b = 0 by the constrained estimator, and
//   statistic = 2 (l_u - l_c), df = the rows of L,
// with l_u the fitted model's kernel log-likelihood and l_c the constrained one. With the scale
// from the deviance or the Pearson chi-square (the F form) both are taken at scale 1 and the
// statistic is divided by the fitted scale; the F statistic is that over df, with df2 residual
// degrees of freedom, and the constrained fit's deviance is kept.
//
// Rows of 7 values, one per Wald Type III test (the intercept's first when there is one):
// chi-square, df, p-value, F, df2, p-value of F, deviance of the constrained fit (F form).
// A test that was not made keeps missing values and status 130085; the ordinal model's first
// test (the thresholds) is never made.
class GZLTypeIIILRStats {
public:
    /// Neither the optimizer nor the inference is owned; both must outlive the object. The
    /// inference must have made its Wald Type III tests (their L matrices are the hypotheses).
    GZLTypeIIILRStats(const GZLSettings& settings, GZLOptimizerForGZLM* optimizer, const GZLInference* inference);
    GZLTypeIIILRStats(const GZLTypeIIILRStats&) = delete;
    GZLTypeIIILRStats& operator=(const GZLTypeIIILRStats&) = delete;

    /// Makes every test. Answers error 130086 when the fit is perfect (every test 130075), or
    /// when every test failed and not all for want of an L matrix (130083); else OK. The answer
    /// is kept as the status.
    AkCommon_820::AkStatus DoTypeIIILRTests();

    const std::vector<std::vector<double>>& GetTypeIIILRStats() const { return fvStats; }
    const std::vector<AkCommon_820::AkStatus>& GetStatusEff() const { return fvStatusEff; }
    const std::vector<GZLConst_800::StoppingCriteria>& GetStoppingCrits() const { return fvStoppingCrits; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    void Display() const;

    /// The second degrees of freedom of the F form, missing otherwise.
    double ComputeDF2ForF() const;
    /// The fitted model's full log-likelihood less l_u: the part a constrained fit's reports add.
    double ComputePartFullLoglikelihood() const;

private:
    bool IsFForm() const;
    // l_u: the kernel at scale 1 in the F form (where the constrained fits run at scale 1),
    // else the fitted kernel log-likelihood.
    double UnconstrainedLogLikelihood() const;

    const GZLSettings& fSettings;
    GZLOptimizerForGZLM* fpOptimizer;
    const ReVero_820::AkModelTestStats* fpWaldTests;
    double fLogLikeUnconstrained;
    double fDF2;
    std::vector<std::vector<double>> fvStats;
    std::vector<AkCommon_820::AkStatus> fvStatusEff;
    std::vector<GZLConst_800::StoppingCriteria> fvStoppingCrits;
    AkCommon_820::AkStatus fStatus;
};

} // namespace GZLM_NAMESPACE_800

#endif

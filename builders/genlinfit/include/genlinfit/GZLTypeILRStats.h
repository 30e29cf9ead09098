#ifndef GENLINFIT_GZLTYPEILRSTATS_H
#define GENLINFIT_GZLTYPEILRSTATS_H

#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "statbase/core/AkStatus.h"
#include "statbase/protocol/ProgressListener.h"

#include <vector>

// Diagnostic switch, off at load: the Type I likelihood-ratio tests dump their rows at the end.
extern "C" {
extern bool bDisplay_TypeILR;
}

namespace GZLM_NAMESPACE_800 {

// Sequential (Type I) likelihood-ratio tests of the effects of a GZLM fit. The nested models
// (the null model, the intercept alone, then one effect more at a time) are refitted on the
// fitted model's own design matrix, with its parameter size cut to the leading columns of each
// model; the full model is the fit itself. Each test compares two consecutive models:
//   statistic = 2 (l(next) - l(this)), df = difference of the non-redundant parameter counts
// (an estimated scale or k counted in both). With the scale from the deviance or the Pearson
// chi-square (the F form) every model's log-likelihood is the kernel at scale 1, so that the
// doubled difference is the deviance difference, and the statistic is divided by the fitted
// scale; the F statistic is that over df, with df2 residual degrees of freedom.
//
// Rows of 6 values: chi-square, df, p-value, F, df2, p-value of F (missing where not made).
// With an intercept row 0 tests the intercept and row k + 1 effect k; without one (and for the
// ordinal model, whose first model holds the thresholds) row k tests effect k.
//
// During DoTypeILRTests the design matrix's parameter size and the settings' initial values
// are changed for the refits; both are restored before it returns, on every path.
class GZLTypeILRStats {
public:
    /// Bound to the fitted optimizer and the settings (neither owned; both must outlive the
    /// object). The optimizer is not changed, but its design matrix serves the refits.
    GZLTypeILRStats(GZLOptimizerForGZLM& optimizer, const GZLSettings& settings);
    GZLTypeILRStats(const GZLTypeILRStats&) = delete;
    GZLTypeILRStats& operator=(const GZLTypeILRStats&) = delete;

    /// Fits the nested models and makes the tests. Answers OK when at least one model's fit
    /// ended OK, else error 130086; the answer is kept as the status.
    AkCommon_820::AkStatus DoTypeILRTests();

    const std::vector<std::vector<double>>& GetTypeILRStats() const { return fvStats; }
    /// One status and one stopping criterion per model fitted or evaluated, in fitting order.
    const std::vector<AkCommon_820::AkStatus>& GetStatusEff() const { return fvStatusEff; }
    const std::vector<GZLConst_800::StoppingCriteria>& GetStoppingCrits() const { return fvStoppingCrits; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    void Display() const;

    /// Fits the model with the leading `nParams` columns into model slot `row`.
    void BuildModel(GZLDesignMatrix& dm, AkCommon_820::ProgressListener* listener, int row, int nParams);
    /// The model with no parameter at all, evaluated in one pass into slot 0 (no fit).
    void ComputeNULLModelStat(GZLDesignMatrix& dm, AkCommon_820::ProgressListener* listener);
    /// The model log-likelihood and parameter count of `optimizer` into slot `row`.
    void SaveStats(GZLOptimizerForGZLM* optimizer, int row);
    /// Turns the model slots into one test row per consecutive pair.
    void ComputeStats();
    /// The second degrees of freedom of the F form (missing otherwise); `nParams` is the
    /// fitted model's parameter count.
    double ComputeDF2ForF(const GZLDesignMatrix& dm, int nParams) const;

private:
    // The scale comes from the deviance or the Pearson chi-square.
    bool IsFForm() const;
    // The log-likelihood the tests compare: the kernel at scale 1 in the F form, else the
    // settings' form at the fitted scale.
    double ModelLogLikelihood(GZLOptimizerForGZLM& optimizer) const;
    // The model's estimated parameters: the non-redundant regression parameters and an ML
    // scale or k.
    int ParameterCount(const GZLOptimizerForGZLM& optimizer) const;

    GZLOptimizerForGZLM& fOptimizer;
    const GZLSettings& fSettings;
    std::vector<std::vector<double>> fvStats;
    std::vector<AkCommon_820::AkStatus> fvStatusEff;
    std::vector<GZLConst_800::StoppingCriteria> fvStoppingCrits;
    // Per model slot: its log-likelihood and parameter count (missing when not made).
    std::vector<double> fvLogLike;
    std::vector<double> fvCount;
    double fPhi;
    double fDF2;
    AkCommon_820::AkStatus fStatus;
};

} // namespace GZLM_NAMESPACE_800

#endif

#ifndef GENLINFIT_GZLMODELFITTINGTEST_H
#define GENLINFIT_GZLMODELFITTINGTEST_H

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "statbase/core/AkStatus.h"

namespace GZLM_NAMESPACE_800 {

// The omnibus test of a GZLM fit: the likelihood-ratio test of the fitted model against the
// model with the intercept alone (no regression parameter at all when the model has no
// intercept; the thresholds alone for the ordinal multinomial model). The null model is fitted
// on the fitted model's own design matrix and record source, with the design's parameter size
// cut to the intercept; the ordinal null model is not fitted but evaluated once at the threshold
// start values, which are its estimates. With the deviance or Pearson scale the null model's
// log-likelihood is taken at the fitted model's scale.
//
// The degrees of freedom are the fitted model's non-redundant parameters less the null model's,
// an estimated scale or negative binomial k counted in both.
//
// During the test the design matrix's parameter size and the settings' initial values are
// changed for the null fit; both are restored before DoModelFittingTest returns, whatever its
// answer.
class GZLModelFittingTest {
public:
    /// Status OK, or error 130009 when the settings are not valid (no test is then made).
    explicit GZLModelFittingTest(const GZLSettings& settings);
    GZLModelFittingTest(const GZLModelFittingTest&) = delete;
    GZLModelFittingTest& operator=(const GZLModelFittingTest&) = delete;

    /// Runs the test on the fitted optimizer and keeps the answer as the status. The optimizer
    /// is not changed, but its design matrix serves the null fit (hence the non-const pointer).
    /// Errors: the kept 130009; 130094 when the fitted or the null log-likelihood is missing (or
    /// no optimizer is given); the null fit's 130073 (no record valid for the link), 130074 (a
    /// null-model scale not above 0), 130072 (bad cases in the null fit) and every error of its
    /// estimation and post-estimation passes as they are (1 when cancelled); 130076 when the
    /// statistic is negative. After an error statistic, p-value and df are missing.
    AkCommon_820::AkStatus DoModelFittingTest(GZLOptimizerForGZLM* optimizer);
    /// The fitted model's log-likelihood of the settings' form: full (0) or kernel (1); missing
    /// for another form or without an optimizer.
    double GetFullModelStats(const GZLOptimizerForGZLM* optimizer) const;
    /// The ordinal null model: the thresholds of the settings' initial values (or, without
    /// them, the start values from the cumulative category proportions) with every slope 0,
    /// evaluated in one pass at scale phi; `logLike` answers its log-likelihood of the settings'
    /// form. Errors: 130094 for a missing log-likelihood or constant part, else those of the
    /// passes. The degrees of freedom become a less the number of thresholds.
    AkCommon_820::AkStatus DoMultinomial(GZLDesignMatrix& dm, double a, double phi, double& logLike);

    double GetOmnibusValue() const { return fOmnibusValue; }
    double GetPValue() const { return fPValue; }
    double GetDegreesOfFreedom() const { return fDF; }
    /// Whether the null model's fit ended with an error (never set by the ordinal model).
    bool GetFailedInitModel() const { return fbFailedInitModel; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    void Display() const;

private:
    // The null model of every distribution but the ordinal one: a fit with the leading
    // intercept column only (or none), its statistics at the fitted scale for the deviance and
    // Pearson scale methods. Sets the failed-null-model indicator and, without error, the df.
    AkCommon_820::AkStatus FitNullModel(GZLDesignMatrix& dm, double a, double phi, double& logLike);

    const GZLSettings* fpSettings;
    double fOmnibusValue;
    double fPValue;
    double fDF;
    bool fbFailedInitModel;
    AkCommon_820::AkStatus fStatus;
};

} // namespace GZLM_NAMESPACE_800

#endif

#ifndef GENLINFIT_GZLGOODNESSOFFIT_H
#define GENLINFIT_GZLGOODNESSOFFIT_H

#include "genlinfit/GEEDesignMatrix.h"
#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace GZLM_NAMESPACE_800 {

class GZLAlgorithm;

// The goodness-of-fit table of a maximum-likelihood generalized linear model fit: deviance and
// Pearson chi-square with their scaled and per-degree-of-freedom forms, the log-likelihood and the
// information criteria AIC, AICC, BIC and CAIC. Every value is fixed at construction from the
// settings and the fitted optimizer; a value that cannot be formed is the missing value.
class GZLGoodnessOfFit {
public:
    GZLGoodnessOfFit(const GZLSettings& settings, const GZLOptimizerForGZLM& optimizer);

    double GetDevianceValue() const { return fDeviance; }
    double GetPearsonValue() const { return fPearson; }
    /// Deviance / scale; missing when the deviance is missing or the scale is not above 0.
    double GetScaledDevianceValue() const;
    /// Pearson chi-square / scale; missing as the scaled deviance.
    double GetScaledPearsonValue() const;
    /// Observations minus estimated parameters, one more when the scale is estimated by maximum
    /// likelihood (the scale is counted in the parameters but not in the degrees of freedom).
    double GetDF() const;
    /// Deviance / degrees of freedom; missing when either is missing or the df is not above 0.
    double GetDevianceDividedByDF() const;
    double GetPearsonDividedByDF() const;
    /// The full or kernel log-likelihood the settings ask for, at the fixed scale when the scale
    /// comes from the deviance or the Pearson chi-square.
    double GetLogLikelihood() const { return fL; }
    /// Information criteria; all missing when the log-likelihood is missing, AICC also when its
    /// denominator is not above 0.
    double GetAICValue() const;
    double GetAICCValue() const;
    double GetBICValue() const;
    double GetCAICValue() const;
    /// n - d - 1, the denominator of the unrestricted AICC (also for a restricted-likelihood fit).
    double GetDenominator4AICC() const;
    /// The number of estimated parameters d (non-aliased regression parameters plus an estimated
    /// scale or k).
    int GetDValue() const { return fD; }
    /// The observations for the degrees of freedom and the sample size of the criteria.
    double GetNValue() const { return fN; }
    double GetCriteriaSampleSize() const { return fNCriteria; }
    double GetPhi() const { return fPhi; }

    void Display() const;

private:
    double fDeviance;
    double fPearson;
    double fPhi;
    double fL;
    double fN;
    double fNCriteria;
    int fD;
    AkConst::DistType fDistType;
    GZLConst_800::ScaleMethod fScaleMethod;
    GZLConst_800::DistParam fDistParamMethod;
    // A restricted pseudo-likelihood normal identity fit for the mixed-model builder: the
    // criteria count one covariance parameter over the effective sample size n - (d - 1).
    bool fbRestricted;
};

// The quasi-likelihood criteria QIC and QICu of a generalized estimating equations fit:
// QIC = -2 Q + 2 trace(Omega V), QICu = -2 Q + 2 d, with Q the quasi-likelihood under the
// independence working model at the GEE estimates, Omega the independence-model information at
// those estimates, V the robust covariance and d the number of non-aliased parameters.
class GEEGoodnessOfFit {
public:
    /// The settings (kept, not owned), the optimizer's initial aliased set (members are the
    /// estimable parameters) and the quasi-likelihood.
    GEEGoodnessOfFit(const GZLSettings* settings, ReVero_820::AkBitSet estimable, double quasiLikelihood);

    /// Forms the trace term from the information under independence and the robust covariance.
    /// The information is minus the independence model's Hessian when that model is given and
    /// its Hessian is a Fisher-scoring one that does not depend on the scale treatment, else a
    /// pass over the data at the given parameters (the P parameters followed by the scale).
    /// Error 130090 without a robust covariance or when the product cannot be formed; the error
    /// of the data pass when it fails. The trace term keeps its previous value on failure.
    AkCommon_820::AkStatus Compute(const std::vector<double>& parameters, GZLAlgorithm* independence,
                                   ReVero_820::AkSymMatrix* robustCovariance, GEEDesignMatrix& dm);
    /// The same with the independence model's optimizer (or null) in place of its algorithm.
    AkCommon_820::AkStatus Compute(const std::vector<double>& parameters,
                                   const GZLOptimizerForGZLM* independence,
                                   ReVero_820::AkSymMatrix* robustCovariance, GEEDesignMatrix& dm);

    double GetQBetaIValue() const { return fQBetaI; }
    /// 2 (trace - Q); the value is kept for Display.
    double GetQICValue() const;
    /// 2 (d - Q); the value is kept for Display.
    double GetQICUValue() const;
    int GetDF() const { return fD; }
    double GetTraceTerm() const { return fTrace; }

    void Display() const;

private:
    const GZLSettings* fpSettings;
    double fQBetaI;
    mutable double fQIC;
    mutable double fQICU;
    int fD;
    double fTrace;
};

} // namespace GZLM_NAMESPACE_800

#endif

#ifndef GLMMFIT_GLMMGOODNESSOFFIT_H
#define GLMMFIT_GLMMGOODNESSOFFIT_H

#include "glmmfit/settings/GLMMConst.h"

namespace AkGLMM_800 {

class GLMMAccumStats;
class GLMMSettings;

/// The goodness of fit of a converged mixed model: its -2 log (pseudo-)likelihood, its Pearson
/// chi-square, and the information criteria AIC, AICC, BIC and CAIC. The criteria count the
/// sample size fN and the parameters fD as the estimation method calls for: under REPL the
/// fixed parameters are profiled out of the sample (fN = cases - rank of X, fD = covariance
/// parameters); under PL they count as parameters (fN = cases, fD = covariance parameters +
/// rank of X). A plain value object, copied freely.
class GLMMGoodnessOfFit {
public:
    /// All values missing or 0 (PL).
    GLMMGoodnessOfFit();
    /// Pearson chi-square, -2LL, the weighted case count, the rank of the fixed part (members of
    /// the fixed redundancy set) and the number of thetas (length of the gradient) from the
    /// accumulated statistics of the final fit; the method from the settings.
    GLMMGoodnessOfFit(const GLMMSettings& settings, const GLMMAccumStats& stats);
    /// The same from given values.
    GLMMGoodnessOfFit(double pearson, double minus2LL, double nCases, int nNonRedundantFixed, int nCovarParams,
                      GLMMConst_800::ThetaEstType type);

    double GetPearsonValue() const { return fPearson; }
    double GetLL() const { return fL; }
    /// fL + 2 fD.
    double GetAICValue() const;
    /// fL + 2 fD fN / (fN - fD - 1); the missing value when fN - fD - 1 <= 0.
    double GetAICCValue() const;
    /// fL + fD log(fN).
    double GetBICValue() const;
    /// fL + fD (log(fN) + 1).
    double GetCAICValue() const;
    double GetN() const { return fN; }
    int GetD() const { return fD; }

    void Display() const;

private:
    // fN and fD from the counts and the method.
    void SetSampleAndParamCounts();

    double fPearson;
    double fL;
    double fNCases;
    int fNNRedunInFixed;
    int fNCovarParams;
    double fN;
    int fD;
    GLMMConst_800::ThetaEstType fThetaEstType;
};

} // namespace AkGLMM_800

#endif

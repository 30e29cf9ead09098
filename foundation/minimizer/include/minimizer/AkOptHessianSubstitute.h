#ifndef MINIMIZER_AKOPTHESSIANSUBSTITUTE_H
#define MINIMIZER_AKOPTHESSIANSUBSTITUTE_H

#include "minimizer/AkOptimConst.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace ReVero_820 {

// Quasi-Newton updates of the Hessian substitute from the step s = x - xPrev and the gradient
// change y = g - gPrev: DFP and BFGS on the inverse substitute H, and their dual forms on the
// lower Cholesky factor L of the substitute B = L L' (a rank-one update and a rank-one downdate).
class AkOptHessianSubstitute {
public:
    AkOptHessianSubstitute(int n, AkConst::AkHessianInvSubstMethod method, double curvatureTolerance,
                           double computationTolerance);

    // Forms s and y and applies the configured update to m (the inverse substitute for DFP and
    // BFGS, the factor for the dual forms).
    AkCommon_820::AkStatus UpdateHessSubst(const std::vector<double>& x, const std::vector<double>& xPrev,
                                           const std::vector<double>& g, const std::vector<double>& gPrev,
                                           AkSymMatrix& m, const std::vector<double>& direction, double stepLength);

    AkCommon_820::AkStatus UpdateHessianSubstDFP(AkSymMatrix& inverse);
    AkCommon_820::AkStatus UpdateHessianSubstBFGS(AkSymMatrix& inverse);
    AkCommon_820::AkStatus UpdateHessianSubstDDFP(AkSymMatrix& factor, const std::vector<double>& gPrev,
                                                  const std::vector<double>& direction, double stepLength);
    AkCommon_820::AkStatus UpdateHessianSubstDBFGS(AkSymMatrix& factor, const std::vector<double>& gPrev,
                                                   const std::vector<double>& direction);

    // The last step and gradient change (set by UpdateHessSubst, or directly for a single update).
    std::vector<double>& StepVector() { return fvS; }
    std::vector<double>& GradientChange() { return fvY; }
    int GetSkipCount() const { return fSkipCount; }
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }

private:
    // r = s'y; the update is skipped (or restarts) when r <= |y| * epsilon.
    bool CurvatureFails(double& r) const;
    static void SetIdentity(AkSymMatrix& m);
    double Floor(double x) const;
    // The dual forms' common end: L is updated by u, negated when its first stored element is
    // negative, then downdated by w.
    AkCommon_820::AkStatus UpdateAndDowndate(AkSymMatrix& factor);

    int fN;
    AkConst::AkHessianInvSubstMethod fMethod;
    std::vector<double> fvS;
    std::vector<double> fvY;
    double fCurvatureTol;
    double fComputationTol;
    int fSkipCount;
    AkSymMatrix fSsWork;   // s s' (BFGS: rho s s')
    AkSymMatrix fYyWork;   // y y'
    AkSymMatrix fHyyhWork; // H y y' H
    AkRectMatrix fRWork;   // I - rho s y'
    AkSymMatrix fBfgsWork; // the BFGS product R H R' + rho s s'
    std::vector<double> fvU; // the dual forms' update vector; BFGS: -rho s
    std::vector<double> fvW; // the dual forms' downdate vector
    std::vector<double> fvRotC;
    std::vector<double> fvRotS;
    AkCommon_820::AkStatus fStatus;
};

} // namespace ReVero_820

#endif

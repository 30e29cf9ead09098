#ifndef AUTOLINFIT_ALMCRITERIA_H
#define AUTOLINFIT_ALMCRITERIA_H

#include "autolinfit/settings/ALMConst.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <utility>
#include <vector>

namespace AkALM_820 {

/// The selection criteria of automatic linear modeling, written once for the model builder and
/// for the best-subsets utilities, so that the two never rank a model differently. A model is
/// described by q, its number of parameters with the intercept, and r, its residual fraction
/// 1 - R-square (the target's diagonal element of the swept correlation matrix). A value that
/// is not a finite number comes with its ValueStatus: kSysmis with the system-missing value,
/// kNegInfinity with the most negative finite double, kPosInfinity with the largest one.
class ALMCriteria {
public:
    /// The value that stands for minus infinity (kNegInfinity).
    static constexpr double kNegInfinityValue = -1.7976931348623157e308;
    /// The value that stands for plus infinity (kPosInfinity).
    static constexpr double kPosInfinityValue = 1.7976931348623157e308;

    /// n the total weight, intercept 1 or 0, tol the regression tolerance (below it a residual
    /// or a degrees-of-freedom count counts as zero).
    ALMCriteria(double n, int intercept, double tol) : fN(n), fIntercept(intercept), fTol(tol) {}

    /// Adjusted R-square 1 - (n - i) r / (n - q). When n equals q: kSysmis (system-missing)
    /// for r below tol, else kNegInfinity.
    double AdjR2(double q, double r, ALMConst_820::ValueStatus& status) const;
    /// Corrected AIC n ln(s) + 2 q n / m with s = r sst / n and m = n - q - 1. With |m| and s
    /// both below tol: kSysmis; s below tol: kNegInfinity (a perfect fit); |m| below tol:
    /// kPosInfinity.
    double AICC(double q, double r, double sst, ALMConst_820::ValueStatus& status) const;
    /// The residual fraction r at which AICC(q, r, sst) equals value: (n / sst) exp((value -
    /// 2 q n / m) / n), raised to the fraction below which AICC answers kNegInfinity (tol n /
    /// sst). +infinity when |m| is below tol or the bound is not a number.
    double AICCResidualAt(double q, double sst, double value) const;
    /// The residual fraction r above which AdjR2(q, r) is below value by more than margin:
    /// (1 - value + margin) (n - q) / (n - i). +infinity when n - q or n - i is not positive
    /// (the adjusted R-square then does not fall as r grows) or the bound is not a number.
    double AdjR2ResidualBelow(double q, double value, double margin) const;
    /// The F test of one effect of b parameters entering (enter) or leaving a model of a
    /// parameters (intercept excluded) whose residual fraction goes from c to d. Answers
    /// (significance, F); the significance is the upper tail of F(b, g). Entering:
    /// g = n - a - b - i, F = (c - d) g / (b d); a perfect fit after the entry (d below tol)
    /// gives (0, kPosInfinityValue) while g truncated to an integer is not 0, else kSysmis with
    /// two system-missing values. Leaving: g = n - a - i, F = (d - c) g / (c b).
    std::pair<double, double> OneEffFStats(int a, double b, double c, double d, bool enter,
                                           ALMConst_820::ValueStatus& status) const;
    /// The criterion of the model reached when an effect of b parameters enters (enter) or
    /// leaves a model of a parameters (intercept excluded) whose residual fraction goes from c
    /// to d, as (value, second): kASE (ase, 0), ase being the caller's average squared error
    /// of that model (read under kASE only); kARS (AdjR2(q, d), 0) and kAICC (AICC(q, d, sst),
    /// 0) with q = a + b (entering) or a - b (leaving) plus i; kFStats OneEffFStats. Any other
    /// criterion gives kSysmis.
    std::pair<double, double> OneEffCriterion(ALMConst_820::SelectCriterion criterion, int a, int b, double c,
                                              double d, double sst, bool enter, double ase,
                                              ALMConst_820::ValueStatus& status) const;

    /// The average squared error of a model over the test records from their averaged
    /// cross-products: yy - 2 sum_j beta_j xy_j + beta' XX beta, over the design parameters
    /// (intercept first when used). System-missing without test cross-products (xx null) or
    /// when the sizes disagree.
    static double ASE(const ReVero_820::AkSymMatrix* xx, const std::vector<double>& xy, double yy,
                      const std::vector<double>& beta);

    double GetN() const { return fN; }
    int GetIntercept() const { return fIntercept; }
    double GetTolerance() const { return fTol; }

private:
    double fN;
    int fIntercept;
    double fTol;
};

} // namespace AkALM_820

#endif

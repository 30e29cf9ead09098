#ifndef LSQCORE_IAKLINKFUNC_H
#define LSQCORE_IAKLINKFUNC_H

#include "statbase/core/AkConst.h"

namespace ReVero_820 {

/// A link function g between the mean mu of a response (for ordinal responses the cumulative
/// probability gamma) and the linear predictor eta = g(mu).
///
/// Every value operation takes an optional pointer to an int result code:
///   0  the value is valid;
///   1  the argument lies outside the operation's domain (the value is missing, or 0 at the
///      boundary points some links name), or the inverse is undefined there;
///   2  a numeric step failed (an exponent beyond its bound, a power, exponential or normal
///      quantile that came back missing, a reciprocal of 0);
///   3  the inverse value left the admissible range of the mean and was replaced by missing.
/// Undefined values are the system-missing value; nothing throws. The operations are const
/// and keep no state, so one object may be evaluated from several threads at once.
class IAkLinkFunc {
public:
    virtual ~IAkLinkFunc();

    /// eta = g(mu).
    virtual double Compute(double mu, int* code) const = 0;
    /// mu = g^-1(eta).
    virtual double GetInverseValue(double eta, int* code) const = 0;
    /// Plain links: g'(mu) and g''(mu). Cumulative links: d gamma / d eta and
    /// d2 gamma / d eta2, as functions of gamma (the caller passes gamma, not eta).
    virtual double Get1stDerivativeValue(double mu, int* code) const = 0;
    virtual double Get2ndDerivativeValue(double mu, int* code) const = 0;
    /// Replaces the link's parameter; only the negative binomial link has one that can change.
    virtual void SetParam(double param);
};

/// A new link object of the given type (0 to 14), owned by the caller; `param` is k for the
/// negative binomial link (5), alpha for the odds power link (7) and lambda for the power link
/// (8), and is ignored otherwise. Any other type gives null.
IAkLinkFunc* CreateLinkFunction(AkConst::LinkType type, double param);

} // namespace ReVero_820

#endif

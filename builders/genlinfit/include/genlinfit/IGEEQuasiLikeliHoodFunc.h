#ifndef GENLINFIT_IGEEQUASILIKELIHOODFUNC_H
#define GENLINFIT_IGEEQUASILIKELIHOODFUNC_H

#include "statbase/core/AkConst.h"

namespace GZLM_NAMESPACE_800 {

// The quasi-likelihood Q(mu; y) of the working independence model of generalized estimating
// equations, accumulated over a data pass: Q is the integral of (y - t) / (phi V(t)) in t up to mu,
// in its kernel form (constants in y dropped) and, for the binomial, in its full form, which is 0
// at a perfect fit. Arguments (y, mu, w, f, n): response, fitted mean, scale weight, frequency
// weight and trials, in this order. An undefined term answers the missing value and adds
// nothing.
class IGEEQuasiLikeliHoodFunc {
public:
    explicit IGEEQuasiLikeliHoodFunc(const char* name);
    virtual ~IGEEQuasiLikeliHoodFunc();
    /// Adds the record's kernel term; the new total, or missing (nothing added).
    virtual double Compute(double y, double mu, double w, double f, double n) = 0;
    /// Replaces the negative binomial k; does nothing for the other members.
    virtual void SetParam(double param);
    virtual void Display() const;
    /// The full form; only the binomial has one: 0 here, nothing added.
    virtual double ComputeFullQuasiLikeliHood(double y, double mu, double w, double f, double n);

    /// Starts a pass: stores phi and sets the total to 0.
    void Initialize(double phi) {
        fPhi = phi;
        fValue = 0.0;
    }
    double GetValue() const { return fValue; }

protected:
    double Add(double t) {
        fValue += t;
        return fValue;
    }

    const char* fpName;
    double fValue;
    double fPhi;
};

class GEEQuasiLikeliHoodNormal final : public IGEEQuasiLikeliHoodFunc {
public:
    GEEQuasiLikeliHoodNormal() : IGEEQuasiLikeliHoodFunc("GEEQuasiLikeliHoodNormal") {}
    double Compute(double y, double mu, double w, double f, double n) override;
};

class GEEQuasiLikeliHoodBinomial final : public IGEEQuasiLikeliHoodFunc {
public:
    GEEQuasiLikeliHoodBinomial() : IGEEQuasiLikeliHoodFunc("GEEQuasiLikeliHoodBinomial") {}
    double Compute(double y, double mu, double w, double f, double n) override;
    /// The kernel less its value at mu = y; a proportion outside [0, 1] adds nothing and
    /// answers the total.
    double ComputeFullQuasiLikeliHood(double y, double mu, double w, double f, double n) override;
};

class GEEQuasiLikeliHoodGamma final : public IGEEQuasiLikeliHoodFunc {
public:
    GEEQuasiLikeliHoodGamma() : IGEEQuasiLikeliHoodFunc("GEEQuasiLikeliHoodGamma") {}
    double Compute(double y, double mu, double w, double f, double n) override;
};

class GEEQuasiLikeliHoodInvGaussian final : public IGEEQuasiLikeliHoodFunc {
public:
    GEEQuasiLikeliHoodInvGaussian() : IGEEQuasiLikeliHoodFunc("GEEQuasiLikeliHoodInvGaussian") {}
    double Compute(double y, double mu, double w, double f, double n) override;
};

class GEEQuasiLikeliHoodNegBinomial final : public IGEEQuasiLikeliHoodFunc {
public:
    explicit GEEQuasiLikeliHoodNegBinomial(double k) : IGEEQuasiLikeliHoodFunc("GEEQuasiLikeliHoodNegBinomial"), fK(k) {}
    double Compute(double y, double mu, double w, double f, double n) override;
    void SetParam(double k) override { fK = k; }

private:
    double fK;
};

class GEEQuasiLikeliHoodPoisson final : public IGEEQuasiLikeliHoodFunc {
public:
    GEEQuasiLikeliHoodPoisson() : IGEEQuasiLikeliHoodFunc("GEEQuasiLikeliHoodPoisson") {}
    double Compute(double y, double mu, double w, double f, double n) override;
};

// The power p is fixed at construction.
class GEEQuasiLikeliHoodTweedie final : public IGEEQuasiLikeliHoodFunc {
public:
    explicit GEEQuasiLikeliHoodTweedie(double p) : IGEEQuasiLikeliHoodFunc("GEEQuasiLikeliHoodTweedie"), fP(p) {}
    double Compute(double y, double mu, double w, double f, double n) override;

private:
    double fP;
};

/// A new quasi-likelihood function owned by the caller: 0, 1, 2, 3, 5 the parameterless members,
/// 4 the negative binomial with k = param, 7 the Tweedie with p = param; null for 6, 8 and any
/// other code.
IGEEQuasiLikeliHoodFunc* CreateQuasiLogLikeFunction(AkConst::DistType type, double param);

// The sum of squared Pearson residuals |w / V| f (y - mu)^2 of a GEE statistics pass, from which
// the scale parameter is estimated. Arguments (y, mu, V, f, w). Its destructor is not virtual:
// the pass that owns one holds it by value.
class GEEScaleParameter {
public:
    GEEScaleParameter() : fValue(0.0) {}
    /// Adds the record's term and answers the new sum. A variance of 0 has no Pearson residual:
    /// the answer is missing and nothing is added, so the record counts as bad.
    virtual double Increment(double y, double mu, double v, double f, double w);
    virtual void Display() const;

    void Clear() { fValue = 0.0; }
    double GetValue() const { return fValue; }

private:
    double fValue;
};

} // namespace GZLM_NAMESPACE_800

#endif

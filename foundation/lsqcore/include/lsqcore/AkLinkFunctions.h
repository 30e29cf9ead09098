#ifndef LSQCORE_AKLINKFUNCTIONS_H
#define LSQCORE_AKLINKFUNCTIONS_H

#include "lsqcore/IAkLinkFunc.h"

namespace ReVero_820 {

// The fifteen link functions. Result codes as in IAkLinkFunc. Exponentials are guarded: an
// exponent below -708 gives 0 and one above 709 an overflow (the negative log-log link mirrors
// the bounds to 708 and -709). An inverse whose argument is the missing value answers the
// missing value with code 1 rather than the link's value at minus infinity.

// g(mu) = log(-log(1 - mu)) on (0, 1); inverse in [0, 1].
class AkLinkCompLog2 : public IAkLinkFunc {
public:
    double Compute(double mu, int* code) const override;
    double GetInverseValue(double eta, int* code) const override;
    double Get1stDerivativeValue(double mu, int* code) const override;
    double Get2ndDerivativeValue(double mu, int* code) const override;
};

// g(mu) = mu; every code is 0.
class AkLinkIdentity : public IAkLinkFunc {
public:
    double Compute(double mu, int* code) const override;
    double GetInverseValue(double eta, int* code) const override;
    double Get1stDerivativeValue(double mu, int* code) const override;
    double Get2ndDerivativeValue(double mu, int* code) const override;
};

// g(mu) = log(mu) for mu > 0; inverse at least 0.
class AkLinkLog : public IAkLinkFunc {
public:
    double Compute(double mu, int* code) const override;
    double GetInverseValue(double eta, int* code) const override;
    double Get1stDerivativeValue(double mu, int* code) const override;
    double Get2ndDerivativeValue(double mu, int* code) const override;
};

// g(mu) = log(1 - mu) for mu < 1; inverse at most 1.
class AkLinkLogComp : public IAkLinkFunc {
public:
    double Compute(double mu, int* code) const override;
    double GetInverseValue(double eta, int* code) const override;
    double Get1stDerivativeValue(double mu, int* code) const override;
    double Get2ndDerivativeValue(double mu, int* code) const override;
};

// g(mu) = log(mu / (1 - mu)) on (0, 1); the inverse has no range check.
class AkLinkLogit : public IAkLinkFunc {
public:
    double Compute(double mu, int* code) const override;
    double GetInverseValue(double eta, int* code) const override;
    double Get1stDerivativeValue(double mu, int* code) const override;
    double Get2ndDerivativeValue(double mu, int* code) const override;
};

// g(mu) = log(k mu / (1 + k mu)) for mu > 0; inverse at least 0. k can be replaced.
class AkLinkNegBinomial : public IAkLinkFunc {
public:
    explicit AkLinkNegBinomial(double k) : fK(k) {}
    double Compute(double mu, int* code) const override;
    double GetInverseValue(double eta, int* code) const override;
    double Get1stDerivativeValue(double mu, int* code) const override;
    double Get2ndDerivativeValue(double mu, int* code) const override;
    void SetParam(double k) override { fK = k; }
    double GetParam() const { return fK; }

private:
    double fK;
};

// g(mu) = -log(-log(mu)) on (0, 1); inverse in [0, 1].
class AkLinkNegLog2 : public IAkLinkFunc {
public:
    double Compute(double mu, int* code) const override;
    double GetInverseValue(double eta, int* code) const override;
    double Get1stDerivativeValue(double mu, int* code) const override;
    double Get2ndDerivativeValue(double mu, int* code) const override;
};

// On (0, 1) with r = mu / (1 - mu): g(mu) = (r^alpha - 1) / alpha, log(r) when alpha is 0;
// inverse in [0, 1]. alpha is fixed for the life of the object.
class AkLinkOddsPower : public IAkLinkFunc {
public:
    explicit AkLinkOddsPower(double alpha) : fAlpha(alpha) {}
    double Compute(double mu, int* code) const override;
    double GetInverseValue(double eta, int* code) const override;
    double Get1stDerivativeValue(double mu, int* code) const override;
    double Get2ndDerivativeValue(double mu, int* code) const override;
    double GetParam() const { return fAlpha; }

private:
    double fAlpha;
};

// g(mu) = mu^lambda, log(mu) when lambda is 0; the inverse takes the real odd root of a
// negative eta for odd whole lambda and has no range check. lambda is fixed for the life of
// the object.
class AkLinkPower : public IAkLinkFunc {
public:
    explicit AkLinkPower(double lambda) : fLambda(lambda) {}
    double Compute(double mu, int* code) const override;
    double GetInverseValue(double eta, int* code) const override;
    double Get1stDerivativeValue(double mu, int* code) const override;
    double Get2ndDerivativeValue(double mu, int* code) const override;
    double GetParam() const { return fLambda; }

private:
    double fLambda;
};

// g(mu) = Phi^-1(mu) on (0, 1); inverse in [0, 1]. Both derivatives answer 0 with code 1 at
// mu exactly 0 or 1.
class AkLinkProbit : public IAkLinkFunc {
public:
    double Compute(double mu, int* code) const override;
    double GetInverseValue(double eta, int* code) const override;
    double Get1stDerivativeValue(double mu, int* code) const override;
    double Get2ndDerivativeValue(double mu, int* code) const override;
};

// Cumulative links. Both derivatives are those of the inverse link with respect to eta,
// written as functions of the cumulative probability gamma; they require 0 < gamma < 1 and
// answer 0 with code 1 at gamma exactly 0 or 1, the missing value with code 1 elsewhere
// outside.

// g(gamma) = tan(pi (gamma - 0.5)) on (0, 1); inverse atan(eta) / pi + 0.5.
class AkLinkCumCauchit : public IAkLinkFunc {
public:
    double Compute(double mu, int* code) const override;
    double GetInverseValue(double eta, int* code) const override;
    double Get1stDerivativeValue(double mu, int* code) const override;
    double Get2ndDerivativeValue(double mu, int* code) const override;
};

class AkLinkCumCompLog2 : public AkLinkCompLog2 {
public:
    double Get1stDerivativeValue(double mu, int* code) const override;
    double Get2ndDerivativeValue(double mu, int* code) const override;
};

class AkLinkCumLogit : public AkLinkLogit {
public:
    double Get1stDerivativeValue(double mu, int* code) const override;
    double Get2ndDerivativeValue(double mu, int* code) const override;
};

class AkLinkCumNegLog2 : public AkLinkNegLog2 {
public:
    double Get1stDerivativeValue(double mu, int* code) const override;
    double Get2ndDerivativeValue(double mu, int* code) const override;
};

class AkLinkCumProbit : public AkLinkProbit {
public:
    double Get1stDerivativeValue(double mu, int* code) const override;
    double Get2ndDerivativeValue(double mu, int* code) const override;
};

} // namespace ReVero_820

#endif

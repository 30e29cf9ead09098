#ifndef GENLINFIT_IGZLVARIANCEFUNC_H
#define GENLINFIT_IGZLVARIANCEFUNC_H

#include "statbase/core/AkConst.h"

namespace GZLM_NAMESPACE_800 {

// The variance function V(mu) of a response distribution and its derivative V'(mu). A missing
// value means that the record has no usable variance (callers drop the record). Objects come
// from CreateVarianceFunction, belong to the caller and are deleted through the base.
class IGZLVarianceFunc {
public:
    virtual ~IGZLVarianceFunc();
    /// V(mu); the missing value when the variance is not positive or cannot be formed.
    virtual double Compute(double mu) const = 0;
    /// V'(mu); never guarded (the Tweedie member answers missing when its power is missing).
    virtual double Get1stDerivativeValue(double mu) const = 0;
    /// Replaces the distribution parameter; only the negative binomial member has one that
    /// changes (k). Does nothing here.
    virtual void SetParam(double param);
};

class GZLVarianceNormal final : public IGZLVarianceFunc {
public:
    double Compute(double mu) const override;
    double Get1stDerivativeValue(double mu) const override;
};

class GZLVarianceBinomial final : public IGZLVarianceFunc {
public:
    double Compute(double mu) const override;
    double Get1stDerivativeValue(double mu) const override;
};

class GZLVarianceGamma final : public IGZLVarianceFunc {
public:
    double Compute(double mu) const override;
    double Get1stDerivativeValue(double mu) const override;
};

class GZLVarianceInvGaussian final : public IGZLVarianceFunc {
public:
    double Compute(double mu) const override;
    double Get1stDerivativeValue(double mu) const override;
};

class GZLVarianceNegBinomial final : public IGZLVarianceFunc {
public:
    explicit GZLVarianceNegBinomial(double k) : fK(k) {}
    double Compute(double mu) const override;
    double Get1stDerivativeValue(double mu) const override;
    void SetParam(double k) override { fK = k; }

private:
    double fK;
};

class GZLVariancePoisson final : public IGZLVarianceFunc {
public:
    double Compute(double mu) const override;
    double Get1stDerivativeValue(double mu) const override;
};

// The power p is fixed at construction (SetParam is the base's no-op).
class GZLVarianceTweedie final : public IGZLVarianceFunc {
public:
    explicit GZLVarianceTweedie(double p) : fP(p) {}
    double Compute(double mu) const override;
    double Get1stDerivativeValue(double mu) const override;

private:
    double fP;
};

/// A new variance function owned by the caller: 0, 1, 2, 3, 5 the parameterless members, 4 the
/// negative binomial with k = param, 7 the Tweedie with p = param; null for 6, 8 and any other
/// code (the multinomials have no scalar variance).
IGZLVarianceFunc* CreateVarianceFunction(AkConst::DistType type, double param);

} // namespace GZLM_NAMESPACE_800

#endif

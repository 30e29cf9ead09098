#ifndef GENLINFIT_IGZLLAGRANGEMULTIPLIERTEST_H
#define GENLINFIT_IGZLLAGRANGEMULTIPLIERTEST_H

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLDesignMatrixRow.h"
#include "genlinfit/GZLHessianMatrix.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/IGZLLogLikeFunc.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <vector>

namespace GZLM_NAMESPACE_800 {

// Score tests of a fitted model: of the value at which it holds its scale parameter or its
// negative binomial k, and, for a Poisson model, the regression-based overdispersion test. A
// test is fed every design row of a data pass with the fitted mean and its derivatives, then
// asked for its statistic and p-values (missing when not available). Created by CreateLMTest and
// deleted by the caller through the base.
class IGZLLagrangeMultiplierTest {
public:
    virtual ~IGZLLagrangeMultiplierTest();
    virtual double GetValue() const = 0;
    virtual double GetPValue() const = 0;
    virtual double GetPValueForHypKGreaterZero() const = 0;
    virtual double GetPValueForHypKLessZero() const = 0;
    virtual double GetPValueForHypKNotEqualZero() const = 0;
    virtual double GetDF() const = 0;
    virtual bool Increment(const GZLDesignMatrixRow& row, double mu, double variance, double varianceDerivative,
                           double linkDerivative, double linkSecondDerivative) = 0;
    virtual void Display() const = 0;

    /// Covariance form: the parameters' covariance in information form (the inverse of the
    /// positive information matrix) is borrowed. Normal, gamma, inverse Gaussian and Tweedie get
    /// the scale test, the negative binomial the k test, Poisson with the zero-k setting the
    /// overdispersion test; every other model none (null).
    static IGZLLagrangeMultiplierTest* CreateLMTest(const GZLDesignMatrix& dm, const GZLSettings& settings,
                                                    IGZLLogLikeFunc* logLike,
                                                    const ReVero_820::AkSymMatrix* covariance);
    /// Hessian form: the information comes from the Hessian holder (no Tweedie test).
    static IGZLLagrangeMultiplierTest* CreateLMTest(const GZLDesignMatrix& dm, const GZLSettings& settings,
                                                    IGZLLogLikeFunc* logLike, GZLHessianMatrix* hessian);
};

// The score test of the scale (normal, gamma, inverse Gaussian, Tweedie) or of the negative
// binomial k: S^2 / (I_tt - I_tb I_bb^-1 I_bt) with t the log scale or log k.
class GZLNormalLMTest final : public IGZLLagrangeMultiplierTest {
public:
    GZLNormalLMTest(IGZLLogLikeFunc* logLike, const ReVero_820::AkSymMatrix* covariance, GZLHessianMatrix* hessian,
                    double tolerance, double scaleValue, double negBinK, bool canonicalNegBinLink, int scaleMethod);
    double GetValue() const override;
    double GetPValue() const override;
    double GetPValueForHypKGreaterZero() const override;
    double GetPValueForHypKLessZero() const override;
    double GetPValueForHypKNotEqualZero() const override;
    double GetDF() const override { return 1.0; }
    bool Increment(const GZLDesignMatrixRow& row, double mu, double variance, double varianceDerivative,
                   double linkDerivative, double linkSecondDerivative) override;
    void Display() const override;

private:
    double Score(const GZLDesignMatrixRow& row, double mu);
    double SecondAndCross(const GZLDesignMatrixRow& row, double mu, double variance, double linkDerivative);

    double fS;
    double fPartA;
    IGZLLogLikeFunc* fpLogLikeFunc;
    GZLHessianMatrix* fpHessian;
    double fTolerance;
    std::vector<double> fvCrossDerivatives;
    double fScaleValue;
    const ReVero_820::AkSymMatrix* fpCovariance;
    double fNegBinK;
    bool fbCanonicalNegBinLink;
    int fScaleMethod;
};

// The overdispersion test of a Poisson model: the t value of alpha in the regression of
// ((y - mu)^2 - y) / mu on mu without intercept; one- and two-sided normal p-values.
class GZLCTLMTest final : public IGZLLagrangeMultiplierTest {
public:
    explicit GZLCTLMTest(double nCases);
    double GetValue() const override;
    double GetPValue() const override;
    double GetPValueForHypKGreaterZero() const override { return GetPValue(); }
    double GetPValueForHypKLessZero() const override;
    double GetPValueForHypKNotEqualZero() const override;
    double GetDF() const override { return 1.0; }
    bool Increment(const GZLDesignMatrixRow& row, double mu, double variance, double varianceDerivative,
                   double linkDerivative, double linkSecondDerivative) override;
    void Display() const override;

private:
    double fValue;
    double fAlphaNumerator;
    double fStdErrNumerator1;
    double fStdErrNumerator2;
    double fStdErrNumerator3;
    double fDenominator;
    double fN;
};

} // namespace GZLM_NAMESPACE_800

#endif

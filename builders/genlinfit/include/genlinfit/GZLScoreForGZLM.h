#ifndef GENLINFIT_GZLSCOREFORGZLM_H
#define GENLINFIT_GZLSCOREFORGZLM_H

#include "genlinfit/GZLScore.h"
#include "genlinfit/IGZLDevianceFunc.h"

#include <memory>

namespace GZLM_NAMESPACE_800 {

// The record scorer of a maximum-likelihood fit: the base outputs plus the diagnostics that need
// the inverse Hessian for the weights (leverage, standardized and likelihood residuals, Cook's
// distance), the deviance residual, and the confidences and raw propensity of classification
// targets. IsValid and GetValues hide the base ones (no virtual dispatch).
class GZLScoreForGZLM : public GZLScore {
public:
    explicit GZLScoreForGZLM(GZLDesignMatrix& designMatrix);

    /// Not owned; must outlive the scorer's use.
    void SetHessianMatrix(const ReVero_820::AkSymMatrix* hessianInverse);
    void SetNumOfNonRedundants(int n);
    /// The flag target's true category for the raw propensity (1 until set).
    void SetTrueIndexForFlagTarget(int index) { fTrueIndex = index; }

    bool IsValid() const;
    /// The base outputs, then the diagnostics and confidences; after a base error nothing more.
    AkCommon_820::AkStatus GetValues(const AkCommon_820::Record& record, GZLScoreStats& stats) const;

    double GetWe() const;
    double GetLEVERAGE() const;
    double GetHSqrt() const;
    double GetDEVIANCERESID() const;
    double GetSTDPEARSONRESID() const;
    double GetSTDDEVIANCERESID() const;
    double GetLIKELIHOODRESID() const;
    double GetCOOK() const;
    double GetConf1() const;
    double GetConf2() const;
    double GetRawPropensity(int trueIndex) const;

private:
    const ReVero_820::AkSymMatrix* fpHessianInv;
    int fNonRedundants;
    std::unique_ptr<IGZLDevianceFunc> fpDeviance;
    int fTrueIndex;
    mutable double fDEVIANCERESID;
    mutable double fSTDPEARSONRESID;
    mutable double fLEVERAGE;
};

} // namespace GZLM_NAMESPACE_800

#endif

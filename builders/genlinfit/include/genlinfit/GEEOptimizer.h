#ifndef GENLINFIT_GEEOPTIMIZER_H
#define GENLINFIT_GEEOPTIMIZER_H

#include "genlinfit/GEEDesignMatrix.h"
#include "genlinfit/GEEStatFactory.h"
#include "genlinfit/GEEWorkCorrelation.h"
#include "genlinfit/GZLOptimizer.h"
#include "genlinfit/GZLPreStatFactory.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

// Diagnostic switch, off at load: a dump of the GEE fit after every convergence test, and of the
// starting values given. Read once at the start of each fit.
extern "C" {
extern bool bDisplayGEEOptimizer;
}

namespace GZLM_NAMESPACE_800 {

// Fits a generalized estimating equations model on the subjects of a GEE design matrix. From
// starting values (normally a generalized linear model fit's) it alternates Fisher-scoring
// updates beta + H^-1 g with moment estimates of the working correlation and, for the normal,
// gamma and inverse Gaussian models with an estimated scale, of the scale, which is always one
// pass behind the parameters. During the fit H = sum of w D V^-1 D' is positive definite; a
// successful fit with a positive scale flips the signs of H and its inverse once at the end.
// After the fit one more pass gives the robust covariance middle part and the quasi-likelihood.
class GEEOptimizer : public GZLOptimizer {
public:
    explicit GEEOptimizer(GEEDesignMatrix& dm);
    ~GEEOptimizer() override;

    // ---- starting values (before BuildModel)

    /// The P parameters followed by the scale, and the number of estimable parameters; false,
    /// nothing changed, when values does not hold P + 1 entries.
    bool SetInitialParameters(const std::vector<double>& values, int nonRedundant);
    /// The information matrix of the starting point and the extended cross-product matrix
    /// (single-response models).
    void ComputeInitHessian();
    /// The null-model starting values and aliasing of the ordinal / nominal multinomial model.
    AkCommon_820::AkStatus SetInitLROrdinal();
    AkCommon_820::AkStatus SetInitLRNominal();
    /// Copies the set into the reference aliased set (reference) or the latest one.
    void SetRedundancyInfo(const ReVero_820::AkBitSet& set, bool reference);
    void SetRedunInitHess(const ReVero_820::AkBitSet& set) { fInitHessianAliased = set; }
    /// The negative binomial k.
    void SetParam(double k) { fK = k; }

    // ---- estimation

    AkCommon_820::AkStatus BuildModel();
    /// The robust middle part and the quasi-likelihood at the final estimates.
    AkCommon_820::AkStatus ComputePostStats();

    // ---- results

    GEEDesignMatrix& GetGEEDesignMatrix() const { return fGEEDesignMatrix; }
    const ReVero_820::AkSymMatrix& GetWorkCorrelation() const { return fWorkCorr; }
    const ReVero_820::AkSymMatrix& GetPartRobCovMatrix() const { return fRobustMiddle; }
    double GetQuasiLikelihood() const { return fQuasiLikelihood; }
    bool GetRTransformedIndicator() const { return fbRTransformed; }
    bool GetIniIterError() const { return fbInitIterError; }
    const std::vector<double>& GetInitLRParams() const { return fvNullModelInit; }
    const ReVero_820::AkBitSet& GetInitLRRedundancy() const { return fNullModelAliased; }
    double GetPearsonSum() const { return fPearson; }
    int GetNEstimable() const { return fNEstimable; }

    void Display() const;

private:
    AkCommon_820::AkStatus ComputeInitialStats();
    AkCommon_820::AkStatus DoMainLoop();
    AkCommon_820::AkStatus UpdateParameters();
    // One statistics pass at the current estimates: gradient, H and the Pearson sum.
    AkCommon_820::AkStatus ComputeSH();
    AkCommon_820::AkStatus HandleZeroScale();
    void CheckForConvergence();
    void ReportProgress(int* countdown);
    // The estimable parameters among the P in the reference aliased set.
    void CountEstimable();
    bool Cancelled() const;
    // The null-model starting values and aliasing of a multinomial model from the given steps of
    // the starting-value factory.
    AkCommon_820::AkStatus SetInitLR(AkCommon_820::AkStatus (GZLPreStatFactory::*initBeta)(),
                                     AkCommon_820::AkStatus (GZLPreStatFactory::*initRedundancy)(
                                         ReVero_820::AkBitSet&, ReVero_820::AkSymMatrix&, bool,
                                         ReVero_820::AkSymMatrix*&));

    GEEDesignMatrix& fGEEDesignMatrix;
    std::unique_ptr<GEEWorkCorrelation> fpWorkCorrelation;
    ReVero_820::AkSymMatrix fWorkCorr;
    GEEStatFactory fStatFactory;
    ReVero_820::AkSymMatrix fRobustMiddle;
    double fQuasiLikelihood;
    int fGEEMaxIterations;
    double fPearson;
    int fNEstimable;
    bool fbReestimateScale;
    int fUpdateCorr;
    double fNCases;
    bool fbAdjust;
    bool fbRTransformed;
    std::vector<double> fvNullModelInit;
    ReVero_820::AkBitSet fNullModelAliased;
    ReVero_820::AkBitSet fNullModelAliasedCopy;
    bool fbInitIterError;
    bool fbDisplay;
    // The convergence measures of the last test: the largest parameter change and g'H^-1 g.
    double fParamChange;
    double fNewtonDecrement;
};

} // namespace GZLM_NAMESPACE_800

#endif

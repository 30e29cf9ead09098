#ifndef GLMMFIT_GLMMYWADAPTER_H
#define GLMMFIT_GLMMYWADAPTER_H

#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "genlinfit/IGZLVarianceFunc.h"
#include "lsqcore/IAkLinkFunc.h"
#include "statbase/core/AkStatus.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace AkGLMM_800 {

/// Pseudo-response and working weight of a record for the linearized fit of a generalized
/// linear mixed model. At the first outer iteration it starts from the observed target; later
/// it linearizes around the current fixed effects and random-effect predictions, which it reads
/// through the references given at construction (the outer loop updates them in place). Three
/// forms: one pseudo-response and weight per record for single-response targets (ComputeNuW),
/// and J = C - 1 pseudo-responses with the category probabilities for nominal (ComputePiNu) and
/// ordinal (ComputeNuPiLambdaDeriv) targets, whose linear predictors come from ComputeEta.
/// The computing operations are const and report through their results.
class GLMMYWAdapter {
public:
    GLMMYWAdapter(const GLMMSettings& settings, const GLMMCovar_800::GLMMDesignMatrix& design,
                  const std::vector<double>& beta, const std::vector<double>& gamma,
                  AkCommon_820::AkWarnings& warnings, bool flag);
    ~GLMMYWAdapter();
    GLMMYWAdapter(const GLMMYWAdapter&) = delete;
    GLMMYWAdapter& operator=(const GLMMYWAdapter&) = delete;

    /// The next outer iteration: later records linearize around the current estimates.
    void IncrementJ();

    /// Pseudo-response nu and working weight w of a single-response record; indices and values
    /// are its expanded sparse row, superSubjectValues its super-subject values.
    AkCommon_820::AkStatus ComputeNuW(const std::vector<int>& indices, const std::vector<double>& values,
                                      const std::vector<int>& superSubjectValues, const double* record, double& nu,
                                      double& w) const;
    /// Linear predictor of category (0 .. C - 2) of a multinomial record; at the first outer
    /// iteration eta is left as it is.
    AkCommon_820::AkStatus ComputeEta(const double* record, const std::vector<int>& indices,
                                      const std::vector<double>& values, const std::vector<int>& superSubjectValues,
                                      int category, double& eta) const;
    /// Category probabilities and pseudo-responses of a nominal record (last category the
    /// reference); eta, pi and nu have C - 1 entries.
    AkCommon_820::AkStatus ComputePiNu(const double* record, const std::vector<double>& eta, std::vector<double>& pi,
                                       std::vector<double>& nu) const;
    /// Derivatives of the link at the cumulative probabilities, category probabilities and
    /// pseudo-responses of an ordinal record; every vector has C - 1 entries.
    AkCommon_820::AkStatus ComputeNuPiLambdaDeriv(const double* record, const std::vector<double>& eta,
                                                  std::vector<double>& derivs, std::vector<double>& pi,
                                                  std::vector<double>& nu) const;

    AkCommon_820::AkStatus GetStatus() const;
    void Display() const;

private:
    // The target value y and the offset o of a record.
    double TargetValue(const double* record) const { return record[fDependentVar]; }
    double OffsetValue(const double* record) const { return fOffsetVar >= 0 ? record[fOffsetVar] : fOffsetValue; }
    // eta of an expanded sparse row: the fixed entries times beta and, with PQL, the random
    // entries times the super-subject's gamma. False for a row too short for its entries, a
    // fixed index outside beta, a super-subject absent from the factor tables or a random index
    // outside gamma.
    bool LinearPredictor(const std::vector<int>& indices, const std::vector<double>& values,
                         const std::vector<int>& superSubjectValues, double& eta) const;
    // The starting probabilities of a multinomial record at the first outer iteration: the
    // observed category gets (1/C + 1)/2, every other one 1/(2C); pi has C - 1 entries.
    void StartingProbabilities(double y, std::vector<double>& pi) const;
    // r_i = 1 - pi_i for the observed category i, else -pi_i, into fvResidual.
    void FillResidual(double y, const std::vector<double>& pi) const;

    const GLMMSettings* fpSettings;
    bool fbUsePQL;
    bool fbIsBinomial;
    bool fbIsNominal;
    bool fbIsOrdinal;
    int fOuterIter;
    int fDependentVar;
    int fRegrWeightVar;
    int fDependentType;
    int fNCategories;
    // Nominal targets: A = diag(pi) - pi pi' of the record and its inverse (order C - 1).
    std::unique_ptr<ReVero_820::AkSymMatrix> fpCatCovMatrix;
    std::unique_ptr<ReVero_820::AkSymMatrix> fpCatCovInverse;
    // Ordinal targets: the lower triangle L(k, l) = 1/d_k for l <= k (C - 1 by C - 1).
    std::unique_ptr<ReVero_820::AkRectMatrix> fpOrdinalTransform;
    int fOffsetVar;
    double fOffsetValue;
    int fTrialsVar;
    double fTrialsValue;
    const GLMMCovar_800::GLMMDesignMatrix* fpDesignMatrix;
    int fNFixedEntries;
    int fNFixedParams;
    int fNRandomEntries;
    int fNRandParamsInSS;
    const std::vector<double>* fpBeta;
    const std::vector<double>* fpGamma;
    std::unique_ptr<ReVero_820::IAkLinkFunc> fpLinkFunc;
    std::unique_ptr<GZLM_NAMESPACE_800::IGZLVarianceFunc> fpVarianceFunc;
    AkCommon_820::AkStatus fStatus;
    [[maybe_unused]] AkCommon_820::AkWarnings& frWarnings;
    [[maybe_unused]] bool fbFlag;
    // Work areas of the multinomial forms, sized C - 1 at construction.
    mutable std::vector<double> fvResidual;
    mutable std::vector<double> fvCheckedDiagonal;
    mutable std::vector<double> fvCorrection;
};

} // namespace AkGLMM_800

#endif

#ifndef GENLINFIT_GZLSEQQUAD_H
#define GENLINFIT_GZLSEQQUAD_H

#include "genlinfit/GZLConst.h"
#include "genlinfit/GZLReporter.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/IGZLLLGradHessian.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/matrix/AkRectMatrix.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/protocol/ProgressListener.h"

#include <memory>
#include <vector>

// Diagnostic switch, off at load: intermediate matrices and vectors of the constrained fits
// (the validity check of L, the starting-value system and the Lagrange systems of the
// iterations) on the display stream.
extern "C" {
extern bool bDisplay_SeqQuad;
}

namespace GZLM_NAMESPACE_800 {

// Refits a fitted model under linear equality constraints L b = 0 (m rows, p columns): Newton
// iterations on the bordered Lagrange system
//     [ H  L' ] [ delta  ]   [ -g ]
//     [ L  0  ] [ lambda ] = [  0 ]
// with H and g the Hessian (second-derivative sign) and gradient of the log-likelihood (GZLM) or
// of the GEE estimating function at the current estimates, taken from an evaluator bound to the
// fitted optimizer. A GZLM step is halved until the log-likelihood increases; GEE takes full
// steps. A scale or negative binomial k estimated by maximum likelihood travels as the last
// parameter, on the log scale, after ExpandConstraints has added its column to L.
//
// Calling order: constructor (validates L and c), ReportMarker, GetStatus, optionally
// SetLoglikelihoodPart, ExpandConstraints, ComputeInitial (or SetInitial), Estimate, getters.
// Every operation starts from the object's status, so after an error the later ones answer it
// without work. One object serves one refit; the caller owns it and the evaluator, which must
// outlive it.
class GZLSeqQuad {
public:
    /// Copies L (m x p) and c (m values) and validates them. Error 130094 for a null evaluator,
    /// L or c not of the given sizes, L without full row rank (no rows, more rows than
    /// columns), or scale and k both estimated by maximum likelihood. A reporter is made when
    /// the settings hold a Type III iteration listener.
    GZLSeqQuad(const GZLSettings& settings, int nParams, int nConstraints, const ReVero_820::AkRectMatrix& lMatrix,
               const std::vector<double>& rhs, IGZLLLGradHessian* llGradHessian);
    GZLSeqQuad(const GZLSeqQuad&) = delete;
    GZLSeqQuad& operator=(const GZLSeqQuad&) = delete;
    ~GZLSeqQuad();

    /// The object's status.
    AkCommon_820::AkStatus GetStatus() const { return fStatus; }
    /// With keepConstraints false, a unit constraint b_i = 0 for every aliased parameter i (not
    /// in nonAliased) that is independent of the rows so far; then the column of an estimated
    /// scale or k. Answers the number of constraints added, -1 when a constraint was due but L
    /// already had p rows, -2 (nothing done) when the status is not OK.
    int ExpandConstraints(const ReVero_820::AkBitSet& nonAliased, bool keepConstraints);
    /// The part added to the log-likelihood in progress reports (the constant part of a full
    /// log-likelihood); answers it.
    double SetLoglikelihoodPart(double part);
    /// Starting values: the constrained weighted least-squares fit of the optimizer's initial
    /// pass (its extended cross-product matrix) or, for the ordinal model, its initial
    /// parameters; then a full evaluation there. Error 130094 for a missing or misshapen
    /// cross-product matrix or initial parameter list, 130090 when the bordered system cannot
    /// be solved; the evaluator's statuses otherwise. On an error every estimate is missing.
    AkCommon_820::AkStatus ComputeInitial();
    /// Starting values given by the caller: beta (at least the regression parameters), the
    /// scale and k. Error 130094 for a short beta, or a scale (k) not above 0 when it is
    /// estimated.
    AkCommon_820::AkStatus SetInitial(const std::vector<double>& beta, double phi, double k);
    /// The constrained iterations. Answers the status: a pending status that is not OK without
    /// work; 130090 when the first system cannot be solved; error 1 when the cancel object asks
    /// to stop; the evaluator's errors; warnings 130069 or 130070 for an unsolvable system in
    /// the loop (criterion 4 or 5), 130072 when the last pass rejected records.
    AkCommon_820::AkStatus Estimate();

    const std::vector<double>& GetBeta() const { return fvBeta; }
    const std::vector<double>& GetBetaInit() const { return fvBetaInit; }
    const std::vector<double>& GetLambda() const { return fvLambda; }
    const std::vector<double>& GetGradient() const { return fvGradient; }
    const ReVero_820::AkSymMatrix& GetHessian() const { return fHessian; }
    /// The log-likelihood of the last evaluation (missing for GEE and before any).
    double GetLoglikelihood() const { return fLoglikelihood; }
    /// The deviance at the constrained estimates (scale methods deviance and Pearson), else missing.
    double GetDeviance() const { return fDeviance; }
    double GetPhi() const { return fPhi; }
    double GetK() const { return fK; }
    int GetNParams() const { return fNParams; }
    int GetNConstraints() const { return fNConstraints; }
    int GetLastIter() const { return fLastIter; }
    bool IsNoLMatrix() const { return fbNoLMatrix; }
    GZLConst_800::StoppingCriteria GetStoppingCrit() const { return fStoppingCrit; }
    /// Always empty: the statuses are in GetStatus.
    const std::vector<AkCommon_820::AkStatus>& GetWarnings() const { return fvWarnings; }
    /// Replaces the listener and answers the previous one; a listener installed on an object
    /// made without one gets its reporter now.
    AkCommon_820::ProgressListener* ChangeProgressListener(AkCommon_820::ProgressListener* listener);
    /// The marker that separates one refit from the next in the listener's stream: iteration -1
    /// and missing values. Nothing without a listener.
    void ReportMarker() const;
    /// v = minus the first redundant column of L (m values). False when the status is not OK,
    /// when there is no redundant column, or (error 130094) when the list of non-redundant
    /// columns does not hold m entries.
    bool ExtractNegRedunColumn(std::vector<double>& v);
    /// Diagnostic dump to the display stream.
    void Display() const;

private:
    bool IsValidLMatrix();
    void CleanParameters();
    bool IsHessianComputedByFisher();
    void ReportProgress(int* countdown) const;
    bool CheckForConvergence();
    bool CheckForConvergenceForGEE();
    int ComputeInverse(const ReVero_820::AkSymMatrix& a, ReVero_820::AkSymMatrix& inverse,
                       ReVero_820::AkBitSet& nonRedundant);
    // One pass of the evaluator at the current estimates, with the information type chosen.
    AkCommon_820::AkStatus Evaluate(bool llOnly);
    // Starting values in fvBetaInit: set, clean, copy and evaluate (130069 not kept).
    AkCommon_820::AkStatus StartFromInitial(AkCommon_820::AkStatus status);
    // The number of regression parameters: p less the scale or k column once it is added.
    int NRegression() const { return fbExtraColumn ? fNParams - 1 : fNParams; }
    // The optimizer's set of parameters non-aliased in its initial Hessian (empty without one).
    const ReVero_820::AkBitSet& InitHessianSet() const;
    // Solves k x = rhs over the pivot set, then by the tolerance form.
    bool SolveBordered(const ReVero_820::AkSymMatrix& k, const ReVero_820::AkBitSet& pivots,
                       const std::vector<double>& rhs, std::vector<double>& solution) const;
    void SetAllMissing();

    const GZLSettings& fSettings;
    bool fbGEEModel;
    IGZLLLGradHessian* fpLLGradHessian;
    int fNParams;
    int fNConstraints;
    std::vector<double> fvBeta;
    std::vector<double> fvBetaInit;
    std::vector<double> fvBetaPrev;
    bool fbPhiML;
    double fPhi;
    double fPhiInit;
    double fPhiPrev;
    bool fbKML;
    double fK;
    double fKInit;
    double fKPrev;
    std::vector<double> fvDelta;
    std::vector<double> fvLambda;
    ReVero_820::AkRectMatrix fLMatrix;
    ReVero_820::AkRectMatrix fLMatrixOrig;
    std::vector<double> fvRhs;
    std::vector<int> fvLIndNonRed;
    int fIndRedun1;
    double fLoglikelihood;
    double fLoglikelihoodPrev;
    double fLoglikelihoodPart;
    std::vector<double> fvGradient;
    ReVero_820::AkSymMatrix fHessian;
    int fLastIter;
    int fNHalvingSteps;
    int fNBadRecords;
    GZLConst_800::StoppingCriteria fStoppingCrit;
    std::vector<AkCommon_820::AkStatus> fvWarnings;
    AkCommon_820::AkQueryCancel* fpCancel;
    AkCommon_820::ProgressListener* fpListener;
    std::unique_ptr<GZLReporter> fpReporter;
    double fDeviance;
    bool fbNoLMatrix;
    ReVero_820::AkBitSet fCombinedSet;
    int fNIterTotal;
    bool fbFisher;
    AkCommon_820::AkStatus fStatus;
    // ExpandConstraints has added the column of an estimated scale or k.
    bool fbExtraColumn;

    // Work storage of the iterations, sized once per refit: the Lagrange matrix, the outputs of
    // the log-likelihood-only passes, the Lagrange right-hand side and solution, the estimates a report shows, and the GEE convergence
    // test's inverse, adjusted gradient and product.
    ReVero_820::AkSymMatrix fKKT;
    std::vector<double> fvTrialGradient;
    ReVero_820::AkSymMatrix fTrialHessian;
    std::vector<double> fvRhsKKT;
    std::vector<double> fvSolution;
    mutable std::vector<double> fvReportBeta;
    ReVero_820::AkSymMatrix fWork;
    ReVero_820::AkSymMatrix fWorkInverse;
    std::vector<double> fvWorkGradient;
    ReVero_820::AkBitSet fEmptySet;
};

} // namespace GZLM_NAMESPACE_800

#endif

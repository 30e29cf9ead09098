#ifndef AUTOLINFIT_ALMSCORER_H
#define AUTOLINFIT_ALMSCORER_H

#include "autolinfit/output/ALMScoreStats.h"
#include "statbase/core/AkStatus.h"

#include <vector>

namespace AkCommon_820 {
class Record;
} // namespace AkCommon_820

namespace ReVero_820 {
class AkLiteDesignMatrix;
class AkSymMatrix;
} // namespace ReVero_820

namespace ALMSCORE_NAMESPACE_820 {

/// Scores one record with the selected linear model: the prediction x'beta over the compact
/// parameters, the residual and, when diagnostics are on, the leverage w x'Gx, Cook's distance
/// and the studentized residual, G being the inverse cross-product matrix of the compact
/// parameters and w the record's regression weight.
///
/// A record that cannot be scored (a factor value that is not a known level, a missing value
/// of a predictor) answers warning 333 and leaves the results as they were. A record whose
/// target is missing gets its prediction and leverage; its residual, studentized residual and
/// Cook's distance are missing.
///
/// Score writes into the scorer's row scratch: one thread at a time.
class ALMScorer {
public:
    /// `design` expands a record into the compact parameter row; with ownsParts the scorer
    /// deletes it and the G matrix when destroyed. `intercept` is kept only.
    ALMScorer(ReVero_820::AkLiteDesignMatrix* design, bool ownsParts, bool intercept);
    ~ALMScorer();
    ALMScorer(const ALMScorer&) = delete;
    ALMScorer& operator=(const ALMScorer&) = delete;

    /// Copies the compact coefficients and the number of non-redundant parameters p; false,
    /// changing nothing, unless beta has one entry per parameter of the design.
    bool SetEstimatedParameters(const std::vector<double>& beta, int p);
    /// Keeps the pointer (owned only with ownsParts).
    void SetGMatrix(ReVero_820::AkSymMatrix* g) { fpGMatrix = g; }
    /// The mean square error; a positive one also sets the root mean square error.
    void SetMeanSquareError(double mse);
    /// The record position of the regression weight; -1 for none.
    void SetRegWeightVar(int variable) { fRegWeightVar = variable; }
    /// Whether the leverage, Cook's distance and studentized residual are computed.
    void SetIfComputeCooksDist(bool on) { fbComputeDiagnostics = on; }
    /// A mean square error below this tolerance and below kPerfectFitBound counts as a perfect
    /// fit, which leaves the studentized residuals missing.
    void SetToleranceForSSE(double tolerance) { fSSETolerance = tolerance; }

    /// Scores the record into stats (see the class comment). Answers OK; warning 333 for a
    /// record that cannot be scored (stats unchanged); error 315 for a record shorter than the
    /// positions the model reads and error 6 before SetEstimatedParameters (stats unchanged);
    /// error 250033 when diagnostics are on and G is missing or of another order (prediction
    /// and residual given, diagnostics missing).
    AkCommon_820::AkStatus Score(const AkCommon_820::Record& record, ALMScoreStats& stats) const;

    /// x'beta; missing unless x has one entry per coefficient.
    double GetPredictedValue(const std::vector<double>& x) const;
    /// out = w x'Gx (missing when x'Gx is). Error 250033, out missing, without G or when x and
    /// G differ in size.
    AkCommon_820::AkStatus GetLeverageValue(const std::vector<double>& x, double w, double& out) const;
    /// r^2 h w / (p MSE (1 - h)^2); 0 when that denominator is below 1e-12 in size and MSE is
    /// too, missing when only the denominator is; missing with a missing MSE, r or h.
    double GetCooksDistance(double r, double h, double w) const;
    /// r / (sqrt((1 - h) / w) root MSE); missing for a perfect fit (see SetToleranceForSSE),
    /// when (1 - h) / w is not above 1e-12, without a positive root MSE or with a missing r or h.
    double GetStudentizedResidual(double r, double h, double w) const;

    const std::vector<double>& GetEstimatedParameters() const { return fvBeta; }
    int GetNParameters() const { return fNParameters; }
    double GetMeanSquareError() const { return fMSE; }
    bool GetIntercept() const { return fbIntercept; }

    /// The mean square error bound below which, together with the SSE tolerance, a fit is
    /// perfect.
    static constexpr double kPerfectFitBound = 1e-8;
    /// Below this size a denominator (Cook's distance) or a variance ratio counts as zero.
    static constexpr double kZeroBound = 1e-12;

private:
    std::vector<double> fvBeta;
    ReVero_820::AkSymMatrix* fpGMatrix;
    ReVero_820::AkLiteDesignMatrix* fpDesign;
    double fMSE;
    double fRootMSE;
    int fDepVar;
    int fRegWeightVar;
    int fNParameters;
    bool fbComputeDiagnostics;
    bool fbIntercept;
    bool fbOwnsParts;
    double fSSETolerance;
    // Record positions of the covariates the parameters read (a missing one makes the record
    // unscorable) and the highest position the model reads; set with the coefficients.
    std::vector<int> fvCovariates;
    int fMaxPosition;
    // The row of the record being scored.
    mutable std::vector<double> fvRow;
};

} // namespace ALMSCORE_NAMESPACE_820

#endif

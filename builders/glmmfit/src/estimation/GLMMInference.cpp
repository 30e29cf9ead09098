// The inference statistics of a converged mixed-model fit.
//
// A transformed design fits beta* on centred and scaled predictors; the predictors' own scale
// has beta = S beta* (S with the intercept row of the centring, or the diagonal D of the
// scaling without an intercept). The covariance goes along as S C11* S', and the left factor of
// C21 = -C21L C11 as C21L* S^-1, so that C21 = -C21L* C11* S' on either scale.

#include "glmmfit/estimation/GLMMInference.h"

#include "glmmfit/design/GLMMCovarManager.h"
#include "glmmfit/design/GLMMDesignMatrix.h"
#include "glmmfit/design/GLMMFactorTables.h"
#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/estimation/GLMMUtils.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"

#include <cmath>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkDiagMatrix;
using ReVero_820::AkDistFun;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkRegrParameterStats;
using ReVero_820::AkSymMatrix;
using ReVero_820::AkTestStats;

namespace {

// True when the parameters are reported with exponentiated bounds (odds ratios, rate ratios):
// the nominal target, the binomial and ordinal targets under their logit links and the count
// distributions under the log link.
bool UsesExponentiatedEstimates(AkConst::DistType dist, AkConst::LinkType link) {
    // The link decides for every target but the nominal one, so a binomial target under a link
    // other than the logit gets no exponentiated bounds.
    switch (dist) {
    case AkConst::DIST_NOMINAL_MULTINOMIAL: return true;
    case AkConst::DIST_BINOMIAL: return link == AkConst::LINK_LOGIT;
    case AkConst::DIST_ORDINAL_MULTINOMIAL: return link == AkConst::LINK_CUM_LOGIT;
    case AkConst::DIST_NEGATIVE_BINOMIAL:
    case AkConst::DIST_POISSON: return link == AkConst::LINK_LOG;
    default: return false;
    }
}

// TestModelEffect uses this, together with a zero numerator df, to recognise an effect for which
// no test was computed.
bool IsAllMissing(const AkTestStats& t) {
    return AkMV::IsMissing(t.GetDF2()) && AkMV::IsMissing(t.GetWald()) && AkMV::IsMissing(t.GetSig()) &&
           AkMV::IsMissing(t.GetAdjSig());
}

void DisplayParamStats(const std::vector<AkRegrParameterStats>& stats, const char* start, const char* end) {
    using namespace AkDisplay_820;
    for (std::size_t i = 0; i < stats.size(); ++i) {
        const AkRegrParameterStats& s = stats[i];
        DisplayI("Parameter index", static_cast<int>(i));
        DisplayText(1, start);
        DisplayD("Parameter estimate", s.estimate);
        DisplayB("Redundant", s.redundant);
        DisplayD("Standard Error ", s.stdError);
        DisplayD("Confidence Interval Lower ", s.confLower);
        DisplayD("Confidence Interval Upper ", s.confUpper);
        // One label serves both tables: the fixed effects keep their t in the chi-square field,
        // and a row where that field is missing shows zStat instead.
        DisplayD("t Statistics ", AkMV::IsMissing(s.waldChiSquare) ? s.zStat : s.waldChiSquare);
        DisplayD("Degree Freedom ", s.df);
        DisplayD("Significance ", s.sig);
        DisplayText(1, end);
    }
}

} // namespace

// Keeps pointers to the settings, the statistics and the covariance manager without owning them,
// so all three must outlive this object. For a transformed design it also brings the coefficients
// back to the predictors' scale; a failure there is left in fStatus for the later steps to find.
GLMMInference::GLMMInference(const GLMMSettings& settings, const std::vector<double>& beta,
                             const std::vector<double>& gamma, GLMMAccumStats& stats,
                             const GLMMCovar_800::GLMMCovarManager& manager)
    : fpAccumStats(&stats), fpCovarManager(&manager), fpSettings(&settings), fTolerance(settings.GetTolerance()),
      fvModelEffects(settings.GetModelEffects()), fInterceptUsed(settings.GetInterceptUse()),
      fpFittedPECovar(nullptr), fpFittedC21LeftPart(nullptr), fpC22FirstPart(nullptr), fvFittedBeta(beta),
      fvGamma(gamma), fvTheta(stats.GetTheta()), fBetaRedundancy(stats.GetBetaRedundancy()),
      fConfidenceLevel(settings.GetConfidenceLevel()), fGoodnessOfFit(settings, stats),
      fpTypeIIIModelTestStats(nullptr), fpTypeIModelTestStats(nullptr), fNWCases(stats.GetNWCases()),
      fModelType(settings.GetModelType()), fNDepCategories(settings.GetDependentSize()),
      fIsTransformedX(stats.IsTransformedX()), fpCorrectedModelTestStats(nullptr), fDF(0.0),
      fpRectScaleMatrix(nullptr), fpDiagScaleMatrix(nullptr), fpSatterthwaite(nullptr) {
    // The residual degrees of freedom count only the non-redundant coefficients, since InSet
    // counts the members of the set and a member is a parameter that is not redundant. With 100
    // cases and 4 such coefficients fDF is 96.
    fDF = fNWCases - fBetaRedundancy.InSet();
    if (fIsTransformedX) {
        bool ok = false;
        if (fInterceptUsed) {
            fpRectScaleMatrix = stats.GetRectScaleMatrix();
            // The size check makes sure that every fitted coefficient has its counterpart in
            // fvBeta, as later code indexes both by the same parameter number.
            ok = fpRectScaleMatrix != nullptr && fpRectScaleMatrix->ComputeRV(fvFittedBeta, fvBeta) &&
                 fvBeta.size() == fvFittedBeta.size();
            // A transformed target was shifted by its mean, and adding a constant to the target
            // moves the intercept alone, so only element 0 is corrected.
            if (ok && stats.IsTransformedY() && !fvBeta.empty()) {
                const GLMMCovar_800::GLMMDesignMatrix* design = stats.GetDesignMatrix();
                ok = design != nullptr && design->GetFactorTables() != nullptr;
                if (ok)
                    fvBeta[0] += design->GetFactorTables()->GetDepMean();
            }
        } else {
            fpDiagScaleMatrix = stats.GetDiagScaleMatrix();
            // A missing scale matrix counts as size 0, which fails the test below before the
            // modulo could divide by zero.
            const std::size_t d = fpDiagScaleMatrix != nullptr ? fpDiagScaleMatrix->AsVectorConst().size() : 0;
            // A nominal target repeats the predictors' factors in every category block.
            ok = d > 0 && fvFittedBeta.size() % d == 0;
            if (ok) {
                const std::vector<double>& factors = fpDiagScaleMatrix->AsVectorConst();
                fvBeta.resize(fvFittedBeta.size());
                // With factors (2, 5) and six coefficients, indexes 0, 2 and 4 are multiplied by 2
                // and indexes 1, 3 and 5 by 5.
                for (std::size_t i = 0; i < fvFittedBeta.size(); ++i)
                    fvBeta[i] = factors[i % d] * fvFittedBeta[i];
            }
        }
        if (!ok)
            fStatus = GLMMStatus::Error(GLMMStatus::kInternalError);
    }
    // The estimator receives the address of this object's own fvTheta, so that vector has to stay
    // in place as long as the estimator is used.
    fpConfIntEstimator = std::make_unique<GLMMConfIntEstimator>(&stats, &manager, &settings, &fvTheta);
}

GLMMInference::~GLMMInference() = default;

// Records the error as well as returning it. The stored status persists, so ComputePECovar and
// FillBetaParamStats return early after any failure recorded here.
AkStatus GLMMInference::Fail(long code) {
    fStatus = GLMMStatus::Error(code);
    return fStatus;
}

// Fetches the covariance pieces from the accumulated statistics and, for a transformed design,
// builds their counterparts on the predictors' scale. It has to run before FillBetaParamStats and
// SetModelTesting, because until then the covariance they use is null.
AkStatus GLMMInference::ComputePECovar() {
    if (fStatus.IsError())
        return fStatus;
    fpFittedPECovar = fpAccumStats->GetFixedEffectsCovbMatrix();
    fpFittedC21LeftPart = fpAccumStats->GetC21LeftPart();
    fpC22FirstPart = fpAccumStats->GetC22FirstPart();
    // Without a transformation the fitted matrices are already on the reported scale, and the
    // getters hand them out directly.
    if (!fIsTransformedX)
        return fStatus;
    if (fpFittedPECovar == nullptr)
        return Fail(GLMMStatus::kInternalError);
    // The result matrices are allocated once and reused, so a repeated call overwrites their
    // content and keeps earlier pointers to them valid.
    if (!fpFixedPECovar)
        fpFixedPECovar = std::make_unique<AkSymMatrix>();
    if (!fpC21LeftPart)
        fpC21LeftPart = std::make_unique<AkRectMatrix>();
    const bool ok = fInterceptUsed ? BackTransformWithIntercept() : BackTransformWithoutIntercept();
    if (!ok)
        return Fail(GLMMStatus::kInternalError);
    return fStatus;
}

// Inverts the fitted covariance by a Cholesky sweep whose pivots are judged against the reference
// diagonal and the tolerance. A negative return value is the failure case; zero and above are
// accepted.
bool GLMMInference::FittedPECovarInverse(AkSymMatrix& out) const {
    std::vector<double> reference;
    fpFittedPECovar->GetNCheckDiagonal(reference, fTolerance, 1.0);
    return fpFittedPECovar->CholInverse(reference, fTolerance, out) >= 0;
}

// Produces S C11* S' and, when there are random effects, the matching left factor of C21. The
// covariance part comes first because it is needed in either case.
bool GLMMInference::BackTransformWithIntercept() {
    const AkRectMatrix* s = fpRectScaleMatrix;
    const int p = fpFittedPECovar->GetNRows();
    // S must be square and of the order of the covariance; otherwise the products below would not
    // line up with the parameters.
    if (s == nullptr || s->GetNRows() != p || s->GetNCols() != p)
        return false;
    if (!fpFittedPECovar->ComputeRSRTrans(*s, *fpFixedPECovar))
        return false;
    // Without random effects there is no C21 block, so the covariance alone completes the work and
    // fpC21LeftPart stays unfilled.
    if (fvGamma.empty())
        return true;
    const AkRectMatrix* sInv = fpAccumStats->GetRectScaleMatrixInv();
    if (fpFittedC21LeftPart == nullptr || sInv == nullptr || sInv->GetNRows() != p || sInv->GetNCols() != p)
        return false;
    // With the model-based covariance the factor S^-1 is enough: multiplied by S C11* S' it
    // cancels S and leaves C21L* C11* S'.
    if (fpAccumStats->GetCovbType() != AkConst::COVB_ROBUST)
        return fpFittedC21LeftPart->ComputeMatrixProduct(*sInv, *fpC21LeftPart);
    // Robust: C21L* P V^- S^-1 with P the model-based and V the robust covariance, formed as
    // F = (S^-1)' V^- P and C21L* F'.
    AkRectMatrix vp;
    if (!RobustMiddle(vp) || vp.GetNRows() != p)
        return false;
    AkRectMatrix f(p, p, true);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j) {
            double sum = 0.0;
            // The index k runs down the rows of S^-1, which applies its transpose without forming
            // it. Swapping k and i here would multiply by S^-1 itself.
            for (int k = 0; k < p; ++k)
                sum += sInv->GetElem(k, i) * vp.GetElem(k, j);
            f.SetElem(i, j, sum);
        }
    // The product with F' restores the order C21L* P V^- S^-1, because P and V^- are symmetric.
    // For an invertible V, multiplying this by the reported covariance S V S' gives C21L* P S', so
    // C21 still rests on the model-based covariance although C11 is robust.
    return fpFittedC21LeftPart->ComputeProductMatrixTrans(f, *fpC21LeftPart);
}

// Forms V^- P, the factor that both robust back-transformations share. V is the fitted covariance,
// which is the robust one in that case, and P comes from the accumulated statistics.
bool GLMMInference::RobustMiddle(AkRectMatrix& vp) const {
    AkSymMatrix vInv;
    if (!FittedPECovarInverse(vInv))
        return false;
    const AkSymMatrix& pm = fpAccumStats->GetPMatrix();
    const int p = vInv.GetNRows();
    // P must have the order of V^-, since the inner loop below runs over both with the same index.
    if (pm.GetNRows() != p || !vp.SetNRowsCols(p, p, true))
        return false;
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j) {
            double sum = 0.0;
            for (int k = 0; k < p; ++k)
                sum += vInv.GetElem(i, k) * pm.GetElem(k, j);
            vp.SetElem(i, j, sum);
        }
    return true;
}

// Does the work of BackTransformWithIntercept for a pure scaling. Because D is diagonal, each
// product reduces to multiplying elements by one or two factors, and no full matrix product with S
// is needed.
bool GLMMInference::BackTransformWithoutIntercept() {
    const AkDiagMatrix* d = fpDiagScaleMatrix;
    const int p = fpFittedPECovar->GetNRows();
    // The order of the covariance must be a whole multiple of the number of factors, so that the
    // repeated blocks end evenly. Testing for at least one row first keeps the modulo from
    // dividing by zero.
    if (d == nullptr || d->GetNRows() < 1 || p % d->GetNRows() != 0)
        return false;
    // The factor of parameter i (a nominal target repeats the block in every category).
    const std::vector<double>& factors = d->AsVectorConst();
    auto factor = [&factors](int i) { return factors[static_cast<std::size_t>(i) % factors.size()]; };
    if (!fpFixedPECovar->SetNRows(p, true))
        return false;
    // Only j up to i is visited, as the matrix is symmetric. With factors 2 and 5, a fitted
    // covariance of 0.3 between parameters 1 and 0 becomes 5 * 0.3 * 2 = 3.
    for (int i = 0; i < p; ++i)
        for (int j = 0; j <= i; ++j)
            fpFixedPECovar->SetElem(i, j, factor(i) * fpFittedPECovar->GetElem(i, j) * factor(j));
    if (fvGamma.empty())
        return true;
    if (fpFittedC21LeftPart == nullptr || fpFittedC21LeftPart->GetNCols() != p)
        return false;
    // D^- = the Cholesky inverse of D: 1 / d_i, a factor not above the tolerance gives 0.
    std::vector<double> dInv(static_cast<std::size_t>(p), 0.0);
    // With a factor of 4 the entry is 0.25. A factor at or below the tolerance yields 0, so its
    // column of the left factor becomes 0 instead of growing without bound.
    for (int i = 0; i < p; ++i)
        dInv[static_cast<std::size_t>(i)] = factor(i) > fTolerance ? 1.0 / factor(i) : 0.0;
    const int rows = fpFittedC21LeftPart->GetNRows();
    // Column j of C21L* is divided by factor j. The copy beforehand gives the result its
    // dimensions, and the loop then overwrites each element from the fitted matrix.
    if (fpAccumStats->GetCovbType() != AkConst::COVB_ROBUST) {
        *fpC21LeftPart = *fpFittedC21LeftPart;
        for (int r = 0; r < rows; ++r)
            for (int j = 0; j < p; ++j)
                fpC21LeftPart->SetElem(r, j, fpFittedC21LeftPart->GetElem(r, j) * dInv[static_cast<std::size_t>(j)]);
        return true;
    }
    // Robust: C21L* P V^- D^-, formed as F = D^- V^- P and C21L* F'.
    AkRectMatrix vp;
    if (!RobustMiddle(vp) || vp.GetNRows() != p)
        return false;
    AkRectMatrix f(p, p, true);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j)
            f.SetElem(i, j, dInv[static_cast<std::size_t>(i)] * vp.GetElem(i, j));
    // Transposing F moves D^- to the right-hand end of the product, where it scales the columns as
    // in the model-based case.
    return fpFittedC21LeftPart->ComputeProductMatrixTrans(f, *fpC21LeftPart);
}

// Fills the table of the covariance parameters with estimates, standard errors, bounds and a
// normal-based test. The bit set holds the parameters that are not redundant and must have one
// position for each element of fvTheta.
AkStatus GLMMInference::FillThetaParamStats(const AkBitSet& thetaRedundancy) {
    fThetaRedundancy = thetaRedundancy;
    const std::size_t n = fvTheta.size();
    if (static_cast<std::size_t>(fThetaRedundancy.Size()) != n)
        return Fail(GLMMStatus::kInternalError);
    std::vector<std::pair<double, double>> intervals;
    std::vector<double> stdErrors;
    const AkStatus ci = fpConfIntEstimator->ComputeCI(intervals, stdErrors);
    // The sizes are tested before the status of the estimator, so the rows can be filled even when
    // it answered with a warning or an error.
    if (intervals.size() != n || stdErrors.size() != n)
        return Fail(GLMMStatus::kInternalError);
    fvThetaParamStats.assign(n, AkRegrParameterStats());
    for (std::size_t i = 0; i < n; ++i) {
        AkRegrParameterStats& s = fvThetaParamStats[i];
        s.paramIndex = static_cast<int>(i);
        s.estimate = fvTheta[i];
        s.stdError = stdErrors[i];
        s.confLower = intervals[i].first;
        s.confUpper = intervals[i].second;
        s.redundant = !fThetaRedundancy.IsIn(static_cast<int>(i));
        // A zero or missing standard error leaves the statistic and its significance at their
        // initial values and avoids a division by zero.
        if (s.stdError != 0.0 && !AkMV::IsMissing(s.stdError)) {
            s.zStat = s.estimate / s.stdError;
            const double upper = AkDistFun::SigStdNorm(std::fabs(s.zStat));
            // SigStdNorm gives the upper tail, doubled for a two-sided test: an estimate of 0.5
            // with standard error 0.25 has z = 2 and a significance of about 0.0455. A missing
            // tail is passed on as missing and not doubled.
            s.sig = AkMV::IsMissing(upper) ? AkMV::Missing() : 2.0 * upper;
        }
    }
    if (ci.IsError())
        fStatus = ci;
    // The interval estimator's warning (a singular Hessian) is answered but not kept: it must
    // not stop the fixed-effect table.
    return fStatus.IsOK() ? ci : fStatus;
}

// Chooses the covariance that matches the scale of the reported coefficients. The result is null
// as long as ComputePECovar has not supplied the matrix.
const AkSymMatrix* GLMMInference::UsedPECovar() const {
    return fIsTransformedX ? fpFixedPECovar.get() : fpFittedPECovar;
}

// Fills the fixed-effect table in three passes: the degrees of freedom, then the standard errors
// and t tests, then the bounds. The order matters, as the tests and the bounds both use the
// degrees of freedom.
AkStatus GLMMInference::FillBetaParamStats() {
    const AkSymMatrix* covariance = UsedPECovar();
    if (fStatus.IsOK() && covariance == nullptr)
        fStatus = GLMMStatus::Warning(GLMMStatus::kFixedTableNotFilled);
    // A warning stops the method just as an error does, which is why FillThetaParamStats does not
    // store the warning of its interval estimator.
    if (!fStatus.IsOK())
        return fStatus;

    const std::vector<double>& estimates = GetBeta();
    const std::size_t p = estimates.size();
    if (covariance->GetNRows() != static_cast<int>(p))
        return Fail(GLMMStatus::kInternalError);
    fvBetaParamStats.assign(p, AkRegrParameterStats());

    // Degrees of freedom of every parameter: Satterthwaite's of the unit rows, or the residual.
    std::vector<double> dfs(p, fDF);
    if (fpSatterthwaite != nullptr) {
        const AkRectMatrix* c21 = GetC21LeftPart();
        const ReVero_820::AkSymBlockDiagMatrix* gInverse = fpAccumStats->GetGInverse();
        // The extra information concerns the random effects, so it is passed on only when there
        // are covariance parameters and all the matrices it needs are present.
        if (!fvGamma.empty() && c21 != nullptr && fpC22FirstPart != nullptr && gInverse != nullptr) {
            // The pointer tables are built once and kept for later calls; without this test a
            // second call would append every subject again. They hold plain pointers to matrices
            // owned by the statistics.
            if (fvWzxDerivR.empty() && fvWzzDerivR.empty()) {
                for (const auto& perSubject : fpAccumStats->GetWZXDeriv4RParams()) {
                    fvWzxDerivR.emplace_back();
                    for (const auto& m : perSubject)
                        fvWzxDerivR.back().push_back(m.get());
                }
                for (const auto& perSubject : fpAccumStats->GetWZZDeriv4RParams()) {
                    fvWzzDerivR.emplace_back();
                    for (const auto& m : perSubject)
                        fvWzzDerivR.back().push_back(m.get());
                }
            }
            fpSatterthwaite->SetAdditionalInfo(fvGamma, *gInverse, *c21, *fpC22FirstPart,
                                               fpAccumStats->GetNZDerivGBlk(), fvWzxDerivR, fvWzzDerivR);
        }
        // Row i of the identity picks out parameter i alone, so the degrees of freedom for the
        // rows are those of the single coefficients.
        AkRectMatrix identity(static_cast<int>(p), static_cast<int>(p), true);
        for (std::size_t i = 0; i < p; ++i)
            identity.SetElem(static_cast<int>(i), static_cast<int>(i), 1.0);
        fpSatterthwaite->ComputeDF4FixedOverallNIndiv(identity, estimates, dfs);
        if (dfs.size() != p)
            return Fail(GLMMStatus::kInternalError);
    }

    // Starting from missing means that a redundant parameter, skipped in the loop below, still has
    // a defined entry when the vector goes to the interval computation.
    std::vector<double> stdErrors(p, AkMV::Missing());
    for (std::size_t i = 0; i < p; ++i) {
        AkRegrParameterStats& s = fvBetaParamStats[i];
        const int at = static_cast<int>(i);
        s.paramIndex = at;
        s.estimate = estimates[i];
        s.redundant = !fBetaRedundancy.IsIn(at);
        if (s.redundant)
            continue;
        const double variance = covariance->GetElem(at, at);
        // A negative or NaN variance has no usable root and gives a missing standard error. A
        // variance of exactly 0 gives a standard error of 0, for which the t test below is
        // skipped.
        s.stdError = variance >= 0.0 ? std::sqrt(variance) : AkMV::Missing();
        stdErrors[i] = s.stdError;
        // The t statistic goes into the chi-square field, which the displays and the output
        // documents read as t; the df field holds the numerator df 1 and the significance is
        // taken at the parameter's own df.
        s.df = 1.0;
        if (!AkMV::IsMissing(s.stdError) && s.stdError > 0.0) {
            const double t = s.estimate / s.stdError;
            s.waldChiSquare = t;
            // The sign of t is dropped and the upper tail doubled, so estimates of -1.2 and 1.2
            // with the same standard error and degrees of freedom get the same significance.
            const double upper = AkDistFun::SigT(std::fabs(t), dfs[i]);
            s.sig = AkMV::IsMissing(upper) ? AkMV::Missing() : 2.0 * upper;
        }
    }

    std::vector<std::pair<double, double>> intervals;
    const AkStatus ci = GLMMConfIntEstimator::ComputeCI4Effects(estimates, stdErrors, dfs, intervals, fConfidenceLevel);
    // On failure the table keeps its estimates and tests but gets no bounds, and the status is
    // stored so that later steps see it.
    if (!ci.IsOK()) {
        fStatus = ci;
        return fStatus;
    }
    const bool exponentiate = UsesExponentiatedEstimates(fpSettings->GetDistType(), fpSettings->GetLinkType());
    for (std::size_t i = 0; i < p; ++i) {
        AkRegrParameterStats& s = fvBetaParamStats[i];
        if (s.redundant)
            continue;
        s.confLower = intervals[i].first;
        s.confUpper = intervals[i].second;
        // The bounds are computed on the linear scale and then exponentiated, so a lower bound of
        // 0 becomes a ratio of 1. The helper can answer missing instead of a number.
        if (exponentiate) {
            s.expValues = true;
            s.expLower = GLMMUtils::ExponentOrMissing(s.confLower);
            s.expUpper = GLMMUtils::ExponentOrMissing(s.confUpper);
        }
    }
    return fStatus;
}

// Builds the tester of the model effects, which TestModelEffect and the estimable-function getters
// depend on. It needs the covariance of ComputePECovar and can succeed only once per object, as an
// existing tester is answered with an error.
AkStatus GLMMInference::SetModelTesting(AkSymMatrix& xPrimeX) {
    const AkConst::DistType dist = fpSettings->GetDistType();
    const bool multinomial =
        dist == AkConst::DIST_ORDINAL_MULTINOMIAL || dist == AkConst::DIST_NOMINAL_MULTINOMIAL;
    // Only the multinomial targets pass on their number of categories; all others count as 2.
    const int targetSize = multinomial ? fpSettings->GetDependentSize() : 2;
    const GLMMCovar_800::GLMMDesignMatrix* design = fpAccumStats->GetDesignMatrix();
    const AkSymMatrix* covariance = UsedPECovar();
    if (fpModelEffectTest || covariance == nullptr || design == nullptr)
        return Fail(GLMMStatus::kInternalError);
    fvEffectBeginParams = design->GetVBeginEffectParams();
    fvEffectNParams = design->GetVNEffectParams();
    if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL && !fvEffectBeginParams.empty()) {
        // The tester sees the thresholds as one intercept parameter: every later effect starts
        // (categories - 2) parameters earlier.
        for (std::size_t e = 1; e < fvEffectBeginParams.size(); ++e)
            fvEffectBeginParams[e] += 2 - fNDepCategories;
        fvEffectNParams[0] = 1;
    }
    // The estimates must be on the same scale as the covariance passed with them; mixing the two
    // would distort every Wald statistic.
    const std::vector<double>& estimates = fIsTransformedX ? fvBeta : fpAccumStats->GetBeta();
    fpModelEffectTest = std::make_unique<ReVero_820::AkModelEffectTest>(
        *fpSettings, fvModelEffects, estimates, fvEffectBeginParams, fvEffectNParams,
        fpSettings->GetEffectAnalysisType(), covariance, &xPrimeX, nullptr, dist, targetSize, nullptr, fDF,
        fpSatterthwaite);
    const AkConst::AkEffectAnalysisType analysis = fpSettings->GetEffectAnalysisType();
    // The centring and scaling values are handed over only when type III tests are requested on a
    // transformed design.
    if (fIsTransformedX && (analysis == AkConst::ANALYSIS_TYPE_III || analysis == AkConst::ANALYSIS_TYPE_I_AND_III))
        fpModelEffectTest->SetScaleValus(design->GetCenteringValues(), design->GetScalingValues());
    return fStatus;
}

// Runs the tests and takes over the pointers to their results. These are read even when the status
// is not OK, so the effects that could be tested remain available.
AkStatus GLMMInference::TestModelEffect() {
    if (!fpModelEffectTest)
        return Fail(GLMMStatus::kInternalError);
    AkStatus status = fpModelEffectTest->TestModelEffect();
    fpTypeIModelTestStats = fpModelEffectTest->GetTypeITestStats();
    fpTypeIIIModelTestStats = fpModelEffectTest->GetTypeIIITestStats();
    // The scale matrix is null unless the design is transformed and has an intercept, so in the
    // other cases the tester is given no matrix.
    fpCorrectedModelTestStats = fpModelEffectTest->GetCorrectedModelTestStats(fpRectScaleMatrix);
    // An intercept that cannot be tested (its L is empty, as for the thresholds of some models)
    // is not worth a warning when every other effect was tested.
    if (status.IsWarning() && status.GetErrorCode() == ReVero_820::AkLsqStatus::kNothingToTest && fInterceptUsed &&
        fpTypeIIIModelTestStats != nullptr && fpTypeIIIModelTestStats->GetNTests() > 0) {
        // Ends up as the highest index among the untested effects. A value of 0 therefore means
        // that the intercept is the only one, and the warning is dropped; if effect 2 is untested
        // as well, last is 2 and the warning stays.
        int last = -1;
        for (int i = 0; i < fpTypeIIIModelTestStats->GetNTests(); ++i) {
            const AkTestStats* t = fpTypeIIIModelTestStats->GetTestStats(i);
            if (t != nullptr && t->GetDF() == 0.0 && IsAllMissing(*t))
                last = i;
        }
        if (last == 0)
            status = AkStatus();
    }
    return status;
}

const AkSymMatrix* GLMMInference::GetFixedPEMatrix() const {
    return fIsTransformedX ? fpFixedPECovar.get() : fpFittedPECovar;
}

// Gives callers write access to the same matrix that the tests read, so a change made through this
// pointer alters later results.
AkSymMatrix* GLMMInference::GetFixedPEMatrix() { return fIsTransformedX ? fpFixedPECovar.get() : fpFittedPECovar; }

// May return null before ComputePECovar has run. For a transformed design without random effects
// it returns a matrix that was allocated but never filled, so callers should look at the
// covariance parameters first, as FillBetaParamStats does.
const AkRectMatrix* GLMMInference::GetC21LeftPart() const {
    return fIsTransformedX ? fpC21LeftPart.get() : fpFittedC21LeftPart;
}

AkRectMatrix* GLMMInference::GetC21LeftPart() { return fIsTransformedX ? fpC21LeftPart.get() : fpFittedC21LeftPart; }

// Clears both outputs before anything else, so a caller never sees stale values when the tester
// has not been built.
AkStatus GLMMInference::GetGeneralEstimableFunction(AkRectMatrix*& gef, std::vector<int>& nonRedundant) const {
    gef = nullptr;
    nonRedundant.clear();
    if (!fpModelEffectTest)
        return GLMMStatus::Error(GLMMStatus::kInternalError);
    return fpModelEffectTest->GetGeneralEstimableFunction(gef, nonRedundant);
}

// Passes the scale matrix along with the request, as TestModelEffect does for the corrected model.
// Returns false with l null when SetModelTesting has not built the tester.
bool GLMMInference::GetOriginalLMatrix(int effect, const AkRectMatrix*& l, AkConst::AkEffectAnalysisType type) {
    l = nullptr;
    if (!fpModelEffectTest)
        return false;
    return fpModelEffectTest->GetLMatrix(effect, l, type, fpRectScaleMatrix);
}

void GLMMInference::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1, "GLMMInference display start");
    DisplayText(1, "Model effects from the settings");
    for (std::size_t e = 0; e < fvModelEffects.size(); ++e) {
        DisplayI("Effect index", static_cast<int>(e));
        fvModelEffects[e].Display();
    }
    DisplayB("Intercept used", fInterceptUsed);
    DisplayText(1, "Model parameters (Beta) statistics:");
    DisplayParamStats(fvBetaParamStats, "Beta RegrParameterStats display start", "Beta RegrParameterStats display end");
    DisplayText(1, "Model parameters (Theta) statistics:");
    DisplayParamStats(fvThetaParamStats, "Theta RegrParameterStats display start",
                      "Theta RegrParameterStats display end");
    // Each optional part is tested first and printed as 0 when absent, so the display can be
    // called at any stage of the computation.
    if (fpModelEffectTest) {
        DisplayText(1, "Object *fpModelEffectTest of type AkModelEffectTest");
        fpModelEffectTest->Display();
    } else {
        DisplayText(1, "fpModelEffectTest = 0");
    }
    if (fpTypeIModelTestStats != nullptr) {
        DisplayText(1, "Object *fpTypeIModelTestStats type I for all effects");
        fpTypeIModelTestStats->Display();
    } else {
        DisplayText(1, "fpTypeIModelTestStats = 0");
    }
    if (fpTypeIIIModelTestStats != nullptr) {
        DisplayText(1, "Object *fpTypeIIIModelTestStats type III for all effects");
        fpTypeIIIModelTestStats->Display();
    } else {
        DisplayText(1, "fpTypeIIIModelTestStats = 0");
    }
    if (fpCorrectedModelTestStats != nullptr) {
        DisplayText(1, "Object *fpCorrectedModelTestStats ");
        fpCorrectedModelTestStats->Display();
    } else {
        DisplayText(1, "fpCorrectedModelTestStats = 0");
    }
    DisplayText(1, "Goodness of Fit statistics");
    fGoodnessOfFit.Display();
    DisplayText(1, "GLMMInference display end");
}

} // namespace AkGLMM_800

/*
 * Turns a finished fit into reported statistics: a covariance matrix of the estimates, one record
 * per parameter, and the tests of the model effects. ComputePECovar comes first, because
 * FillParamStats and SetModelTesting both read its result through NeededCovariance and fail while
 * that is null. SetModelTesting in turn has to precede TestModelEffect and
 * GetGeneralEstimableFunction, which work on the object it creates. The records in fvParamStats
 * hold the regression parameters first, then the scale, then k, and the filling methods find the
 * last two by position.
 */
#include "genlinfit/GZLInference.h"

#include "genlinfit/GZLModelEffectTest.h"
#include "genlinfit/GZLProfileLikelihoodCI.h"

#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkDistFun;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkRegrParameterStats;
using ReVero_820::AkSymMatrix;

namespace {

// The machine epsilon 2^-52: the robust covariance zeroes a row whose diagonal falls below p
// times it relative to the largest diagonal before it, and a log-parameter Hessian element not
// above it in magnitude is not inverted.
constexpr double kEpsilon = 2.220446049250313e-16;

bool Missing(double x) { return AkMV::IsMissing(x); }

// Counts the regression parameters that the set keeps. The set may also cover a scale or k row, so
// the range is cut at nParams; an empty range gives 0 without asking the set for the interval 0 to
// -1.
int EstimableRegressionParams(const AkBitSet& set, int nParams) {
    const int last = std::min(set.Size(), nParams) - 1;
    return last < 0 ? 0 : set.InRange(0, last);
}

} // namespace

// Leaves paramIndex, estimate and redundant alone, so callers may set those before or after
// clearing.
void ClearStatistics(AkRegrParameterStats& s) {
    s.stdError = AkMV::Missing();
    s.confLower = AkMV::Missing();
    s.confUpper = AkMV::Missing();
    s.tStat = AkMV::Missing();
    s.waldChiSquare = AkMV::Missing();
    s.zStat = AkMV::Missing();
    s.df = AkMV::Missing();
    s.sig = AkMV::Missing();
}

// A parameter that was not estimated is treated as exact: an estimate of 1 gets standard error 0
// and limits 1 and 1, while its test statistics, df and significance stay missing.
void FixedParameter(AkRegrParameterStats& s) {
    ClearStatistics(s);
    s.redundant = false;
    s.stdError = 0.0;
    s.confLower = s.estimate;
    s.confUpper = s.estimate;
}

// Resets out to p by p before anything can fail, so its former content is lost even when the
// result is false. With one parameter, an inverse Hessian of -0.04 gives a model-based variance of
// 0.04; with a middle part of 30 the robust one is -0.04 * 30 * -0.04 = 0.048.
bool FormParameterCovariance(const AkSymMatrix& hInverse, const AkSymMatrix& middle, ParameterCovarianceType type,
                             AkSymMatrix& out) {
    const int p = hInverse.GetNRows();
    out = AkSymMatrix(p, true);
    switch (type) {
    case ParameterCovarianceType::kZero:
        // A perfect fit: the estimates have no sampling variance.
        return true;
    case ParameterCovarianceType::kRobust:
        // Sandwich H R H of the (negative definite) inverse Hessian around the middle part.
        if (middle.GetNRows() != p || !hInverse.ComputeGMG(middle.AsVectorConst(), out))
            return false;
        // The tolerance grows with the size of the matrix: 10 parameters give about 2.2e-15. Rows
        // that are only rounding noise become exact zeros and so yield a standard error of 0.
        out.ZeroOutRowsForSmallDiag(p * kEpsilon);
        return true;
    case ParameterCovarianceType::kModelBased:
        out = hInverse;
        // The inverse Hessian of a log-likelihood at its maximum has a negative diagonal, so the
        // sign must be turned to get variances. The robust form needs no such step, because the
        // inverse enters twice and the signs cancel.
        out.ChangeSign();
        return true;
    }
    return false;
}

// The profile interval status starts as an error and is replaced only when FillProfileLimits
// really runs the profile computation. The residual degrees of freedom are settled here once,
// since the t quantiles and t tests depend on them later.
GZLInference::GZLInference(const GZLSettings& settings, const GZLOptimizerForGZLM& optimizer)
    : fOptimizer(optimizer),
      fSettings(settings),
      fvModelEffects(settings.GetModelEffects()),
      fbInterceptUse(settings.GetInterceptUse()),
      fConfidenceLevel(settings.GetConfidenceLevel()),
      fGoodnessOfFit(settings, optimizer),
      fpModelEffectTest(nullptr),
      fpTypeIModelTestStats(nullptr),
      fpTypeIIIModelTestStats(nullptr),
      fpCorrectedModelTestStats(nullptr),
      fPLCIStatus(GZLStatus::Error(GZLStatus::kNoValidPLCIStats)),
      fResidualDF(0.0) {
    const GZLDesignMatrix& dm = optimizer.GetDesignMatrix();
    double n = dm.GetNumOfCases();
    const AkConst::DistType dist = settings.GetDistType();
    if (dist == AkConst::DIST_NOMINAL_MULTINOMIAL) {
        // The nominal model counts its nonzero estimates as the parameters used, instead of
        // consulting the redundancy set, and returns before the row-based counts below are
        // reached.
        const std::vector<double> estimates = optimizer.GetParameters(false);
        const auto nonZero = std::count_if(estimates.begin(), estimates.end(), [](double e) { return e != 0.0; });
        fResidualDF = n - static_cast<double>(nonZero);
        return;
    }
    if (settings.IsSingleDependentForBinomial())
        n = dm.GetNumOfRowsForDP();
    else if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL)
        n = static_cast<double>(dm.GetNumOfRowsForDP()) * (settings.GetDependentSize() - 1);
    // For an ordinal model with 50 rows and a dependent size of 4, n is 50 * 3 = 150; with 5
    // parameters kept by the initial Hessian the residual df is 145.
    fResidualDF = n - EstimableRegressionParams(optimizer.GetRedundancyInfo(true), optimizer.GetNParameters());
}

// Only the test object is deleted. The three test statistics pointers were obtained from it and
// are not released separately.
GZLInference::~GZLInference() {
    delete fpModelEffectTest;
}

// Drops both matrices before computing, so a failed call cannot leave a covariance from an earlier
// one behind. Pointers handed out earlier by NeededCovariance end their life here too.
AkStatus GZLInference::ComputePECovar() {
    AkStatus status;
    fpPECovar.reset();
    fpPECovarOrig.reset();
    const AkSymMatrix h = fOptimizer.GetHessianInvMatrixWithoutScalePart();
    auto covariance = std::make_unique<AkSymMatrix>(h.GetNRows(), true);
    // A scale of exactly 0 takes precedence over the requested covariance type, so even a robust
    // request then gives the zero matrix.
    const ParameterCovarianceType type = fOptimizer.GetScale() == 0.0 ? ParameterCovarianceType::kZero
                                         : fSettings.GetCovbType() == AkConst::COVB_ROBUST
                                             ? ParameterCovarianceType::kRobust
                                             : ParameterCovarianceType::kModelBased;
    if (!FormParameterCovariance(h, fOptimizer.GetPartRobCovMatrix(), type, *covariance))
        return GZLStatus::Warning(GZLStatus::kNoCovarianceMatrix);
    fpPECovar = std::move(covariance);

    const GZLDesignMatrix& dm = fOptimizer.GetDesignMatrix();
    // The fit ran on rescaled predictors, so its covariance V is carried back as T V T'. With a
    // single factor of 0.1, a variance of 4 becomes 0.1 * 4 * 0.1 = 0.04. The extended matrices
    // serve the multinomial models.
    if (dm.IsTransformedScale()) {
        const AkConst::DistType dist = fSettings.GetDistType();
        const AkRectMatrix& t = dist == AkConst::DIST_ORDINAL_MULTINOMIAL  ? dm.GetExtendedScaleMatrix()
                                : dist == AkConst::DIST_NOMINAL_MULTINOMIAL ? dm.GetExtendedScaleMatrixNominal()
                                                                            : dm.GetScaleMatrix();
        auto original = std::make_unique<AkSymMatrix>(t.GetNRows(), true);
        // The back-transformed matrix is stored only if the product succeeds; otherwise
        // fpPECovarOrig stays null, and NeededCovariance reports that no covariance is available.
        if (fpPECovar->ComputeRSRTrans(t, *original))
            fpPECovarOrig = std::move(original);
    }
    return status;
}

// Picks the covariance on the original predictor scale whenever the design was rescaled, never
// falling back to the rescaled one. The result is null until ComputePECovar has produced the
// matrix in question, and this object keeps ownership.
const AkSymMatrix* GZLInference::NeededCovariance() const {
    return fOptimizer.GetDesignMatrix().IsTransformedScale() ? fpPECovarOrig.get() : fpPECovar.get();
}

// Builds the records from scratch on each call. The vector must have its full length p + 2 before
// the Fill methods run, because they index into it rather than append.
AkStatus GZLInference::FillParamStats() {
    const AkSymMatrix* v = NeededCovariance();
    if (v == nullptr)
        return GZLStatus::Warning(GZLStatus::kNoCovarianceMatrix);

    // Appending the scale and then k makes the positions in e match those in fvParamStats: with p
    // = 3, the scale is entry 3 and k is entry 4.
    std::vector<double> e = fOptimizer.GetParameters(false);
    const int p = static_cast<int>(e.size());
    e.push_back(fOptimizer.GetScale());
    e.push_back(fOptimizer.GetDistParam());
    fvParamStats.assign(static_cast<std::size_t>(p) + 2, AkRegrParameterStats());
    for (int i = 0; i < p + 2; ++i) {
        fvParamStats[static_cast<std::size_t>(i)].paramIndex = i;
        fvParamStats[static_cast<std::size_t>(i)].estimate = e[static_cast<std::size_t>(i)];
    }

    // Turns a two-sided level into the quantile's upper probability: 0.95 becomes 0.975, for which
    // the normal quantile is about 1.96. A missing level gives a missing c, which suppresses the
    // limits but not the standard errors.
    const double level = 0.5 + fConfidenceLevel / 2.0;
    const double c = Missing(fConfidenceLevel)   ? AkMV::Missing()
                     : fSettings.IsModelGZLMMM() ? AkDistFun::IdfT(level, fResidualDF)
                                                 : AkDistFun::IdfNorm(level, 0.0, 1.0);
    FillRegressionStats(e, c, *v);

    // The mixed-model caller's restricted normal identity fit takes its scale (and k) limits
    // from the standard normal quantile rather than the t quantile.
    double cExtra = c;
    if (fSettings.IsModelGZLMMM() && fSettings.GetThetaEstTypeGZLMMM() == GZLConst_800::THETA_EST_ML_AND_REML &&
        fSettings.GetLinkType() == AkConst::LINK_IDENTITY && fSettings.GetDistType() == AkConst::DIST_NORMAL)
        cExtra = Missing(fConfidenceLevel) ? AkMV::Missing() : AkDistFun::IdfStdNorm(level);
    FillScaleStats(e[static_cast<std::size_t>(p)], cExtra);
    FillDistParamStats(e[static_cast<std::size_t>(p) + 1], cExtra);

    // Has to run after the Wald statistics are filled, as it overwrites their limits and reads the
    // redundant flags set there. Standard errors and tests are kept.
    if (fSettings.GetCIType() == GZLConst_800::CI_PROFILE)
        FillProfileLimits(p);
    return AkStatus();
}

void GZLInference::FillProfileLimits(int p) {
    // Profile-likelihood limits replace the Wald limits of every record.
    for (AkRegrParameterStats& s : fvParamStats) {
        s.confLower = AkMV::Missing();
        s.confUpper = AkMV::Missing();
    }
    const double ll = fSettings.GetLLType() == GZLConst_800::LL_FULL ? fOptimizer.GetFullLikelihoodValue()
                                                                     : fOptimizer.GetKernelLikelihoodValue();
    // Without a usable Hessian or likelihood the limits remain missing for all records, those of a
    // fixed scale or k included, and fPLCIStatus keeps its previous value.
    if (fOptimizer.IsSingularHessian() || Missing(ll))
        return;

    GZLProfileLikelihoodCI profile(fOptimizer);
    fPLCIStatus = profile.ComputeIntervals();
    fvPLCIStatus = profile.GetPLCIStatus();
    fvPLCIStoppingCrits = profile.GetPLCIStoppingCrits();
    const std::vector<GZLProfileLikelihoodCI::LimitPair>& limits = profile.GetProfileLikelihoodCI();
    // m is the number of pairs not yet assigned, taken from the back. With p = 3 and an estimated
    // scale there are 4 pairs: the scale takes limits[3], m drops to 3, and the loop below assigns
    // pairs 0 to 2.
    std::size_t m = limits.size();
    // An estimated scale or k holds the last pair; a fixed one is exact.
    auto extra = [&](AkRegrParameterStats& s, bool byML) {
        if (!byML) {
            s.confLower = s.estimate;
            s.confUpper = s.estimate;
        } else if (m > 0) {
            --m;
            s.confLower = limits[m].first;
            s.confUpper = limits[m].second;
        }
    };
    extra(fvParamStats[static_cast<std::size_t>(p)], fSettings.GetScaleType() == GZLConst_800::SCALE_MLE);
    extra(fvParamStats[static_cast<std::size_t>(p) + 1], fSettings.GetDistParamType() == GZLConst_800::DIST_PARAM_MLE);
    // Both bounds are needed: a list shorter than p leaves the remaining limits missing instead of
    // reading past its end.
    for (std::size_t i = 0; i < m && i < static_cast<std::size_t>(p); ++i) {
        AkRegrParameterStats& s = fvParamStats[i];
        if (s.redundant)
            continue;
        s.confLower = limits[i].first;
        s.confUpper = limits[i].second;
    }
}

// Fills the first p records with Wald statistics; the last two entries of e are the scale and k,
// hence the size minus 2. The mixed-model caller gets a t statistic, others a chi-square.
void GZLInference::FillRegressionStats(const std::vector<double>& e, double c, const AkSymMatrix& v) {
    const AkBitSet& initial = fOptimizer.GetRedundancyInfo(true);
    const AkBitSet& final = fOptimizer.GetRedundancyInfo(false);
    const bool tBased = fSettings.IsModelGZLMMM();
    const int p = static_cast<int>(e.size()) - 2;
    for (int i = 0; i < p; ++i) {
        AkRegrParameterStats& s = fvParamStats[static_cast<std::size_t>(i)];
        const double estimate = e[static_cast<std::size_t>(i)];
        s.redundant = !initial.IsIn(i);
        // Clearing comes before the skip below, so a parameter that is left out shows missing
        // values.
        ClearStatistics(s);
        // A parameter aliased only in the final Hessian keeps redundant = false and gets no
        // statistics: its variance is not estimable at the solution.
        if (!initial.IsIn(i) || !final.IsIn(i) || i >= v.GetNRows())
            continue;
        const double variance = v.GetElem(i, i);
        // The square root of a negative variance would be NaN; the missing value is used instead,
        // and the checks below then leave out limits and tests.
        const double se = variance < 0.0 ? AkMV::Missing() : std::sqrt(variance);
        s.stdError = se;
        s.df = 1.0;
        // An estimate of 1.2 with se 0.5 and c = 1.96 gives limits 0.22 and 2.18.
        if (!Missing(se) && !Missing(c)) {
            s.confLower = estimate - c * se;
            s.confUpper = estimate + c * se;
        }
        if (Missing(se)) {
            // A negative variance says nothing about significance.
            continue;
        }
        if (se > 0.0) {
            // For the same numbers w is 2.4, so the chi-square is 5.76 with a significance of
            // about 0.016.
            const double w = estimate / se;
            if (tBased) {
                s.tStat = w;
                const double upper = AkDistFun::SigT(std::fabs(w), fResidualDF);
                // SigT covers one tail, so it is doubled. The chi-square branch needs no doubling,
                // since squaring w already joins both tails.
                s.sig = Missing(upper) ? AkMV::Missing() : 2.0 * upper;
            } else {
                s.waldChiSquare = w * w;
                s.sig = AkDistFun::SigChi(w * w, 1.0);
            }
        } else if (estimate != 0.0) {
            // An exact estimate away from 0.
            s.sig = 0.0;
        }
    }
}

// Standard error of the logarithm of the scale or k, from the Hessian's diagonal element at index
// p, just after the regression parameters. It is missing if the fit has no such row.
double GZLInference::LogParamSE() const {
    const int p = fOptimizer.GetNParameters();
    const AkSymMatrix& hessian = fOptimizer.GetHessianMatrix();
    if (hessian.GetNRows() <= p)
        return AkMV::Missing();
    const double h = hessian.GetElem(p, p);
    // Written as negated comparisons so that NaN is rejected as well. An element of -25 passes and
    // gives sqrt(1 / 25) = 0.2.
    if (!(h < 0.0) || !(std::fabs(h) > kEpsilon))
        return AkMV::Missing();
    return std::sqrt(-1.0 / h);
}

// With phi = 2, r = 0.1 and c = 1.96 the standard error is 0.2 and the limits are 2 / 1.2165 =
// 1.644 and 2 * 1.2165 = 2.433, not symmetric about 2.
void GZLInference::FillScaleStats(double phi, double c) {
    AkRegrParameterStats& s = fvParamStats[fvParamStats.size() - 2];
    if (fSettings.GetScaleType() != GZLConst_800::SCALE_MLE) {
        FixedParameter(s);
        return;
    }
    ClearStatistics(s);
    s.redundant = phi == 0.0;
    if (!s.redundant) {
        // The Hessian row belongs to log(phi): se(phi) = phi r by the delta method, and the
        // limits are those of log(phi) transformed back, so they stay positive.
        const double r = LogParamSE();
        if (!Missing(r)) {
            s.stdError = phi * r;
            if (!Missing(c)) {
                s.confLower = phi / std::exp(c * r);
                s.confUpper = phi * std::exp(c * r);
            }
        }
    }
    // A scale estimated as 0 has no logarithm, so it is marked redundant and gets zeros instead of
    // missing values. The z statistic is formed only with a nonzero standard error, which avoids
    // dividing by 0.
    if (phi == 0.0) {
        s.stdError = 0.0;
        s.confLower = 0.0;
        s.confUpper = 0.0;
    } else if (!Missing(s.stdError) && s.stdError != 0.0) {
        s.zStat = phi / s.stdError;
        s.sig = 2.0 * AkDistFun::SigStdNorm(std::fabs(s.zStat));
    }
}

// Uses the same log-scale limits as FillScaleStats, but computes no z statistic or significance,
// so both stay missing for k.
void GZLInference::FillDistParamStats(double k, double c) {
    AkRegrParameterStats& s = fvParamStats.back();
    if (fSettings.GetDistParamType() != GZLConst_800::DIST_PARAM_MLE) {
        FixedParameter(s);
        return;
    }
    ClearStatistics(s);
    s.redundant = k == 0.0;
    if (!s.redundant) {
        const double r = LogParamSE();
        if (!Missing(r)) {
            s.stdError = k * r;
            if (!Missing(c)) {
                s.confLower = k / std::exp(c * r);
                s.confUpper = k * std::exp(c * r);
            }
        }
    }
    if (k == 0.0) {
        s.stdError = 0.0;
        s.confLower = 0.0;
        s.confUpper = 0.0;
    }
}

// May succeed only once per object: a second call is an error, which keeps the existing test
// object from being overwritten. The covariance is passed as a pointer into this object's own
// matrix.
AkStatus GZLInference::SetModelTesting() {
    const AkSymMatrix* covariance = NeededCovariance();
    if (fpModelEffectTest != nullptr || covariance == nullptr)
        return GZLStatus::Error(GZLStatus::kInternalError);
    fpModelEffectTest = new GZLModelEffectTest(fSettings, fOptimizer, covariance, GetDF());
    return AkStatus();
}

// The result pointers are fetched whatever the status says, so the caller has to look at the
// returned status as well as at the pointers.
AkStatus GZLInference::TestModelEffect() {
    if (fpModelEffectTest == nullptr)
        return GZLStatus::Error(GZLStatus::kInternalError);
    const AkStatus status = fpModelEffectTest->TestModelEffect();
    fpTypeIModelTestStats = fpModelEffectTest->GetTypeITestStats();
    fpTypeIIIModelTestStats = fpModelEffectTest->GetTypeIIITestStats();
    const GZLDesignMatrix& dm = fOptimizer.GetDesignMatrix();
    // The corrected model test is given the scale matrix only when the predictors were rescaled;
    // null stands for an unscaled design.
    fpCorrectedModelTestStats =
        fpModelEffectTest->GetCorrectedModelTestStats(dm.IsTransformedScale() ? &dm.GetScaleMatrix() : nullptr);
    return status;
}

AkStatus GZLInference::GetGeneralEstimableFunction(AkRectMatrix*& l, std::vector<int>& rows) {
    if (fpModelEffectTest == nullptr)
        return GZLStatus::Error(GZLStatus::kInternalError);
    return fpModelEffectTest->GetGeneralEstimableFunction(l, rows);
}

// These are the degrees of freedom handed to the effect tests: the mixed-model caller uses the
// residual df from the constructor, other models the value from the goodness of fit.
double GZLInference::GetDF() const {
    return fSettings.IsModelGZLMMM() ? fResidualDF : fGoodnessOfFit.GetDF();
}

void GZLInference::Display() const {
    namespace D = AkDisplay_820;
    D::DisplayText(1, "GZLInference display start");
    for (const ReVero_820::AkModelEffect& effect : fvModelEffects)
        effect.Display();
    D::DisplayB("Intercept used", fbInterceptUse);
    // Selects labels and statistic together, matching the choice in FillRegressionStats, where
    // only one of tStat and waldChiSquare is filled.
    const bool tBased = fSettings.IsModelGZLMMM();
    for (const AkRegrParameterStats& s : fvParamStats) {
        D::DisplayI("Parameter", s.paramIndex);
        D::DisplayD("Estimate", s.estimate);
        D::DisplayB("Redundant", s.redundant);
        D::DisplayD("Standard Error", s.stdError);
        D::DisplayText(1, tBased ? "Confidence Interval based on t distribution"
                                 : "Confidence Interval based on standard normal distribution");
        D::DisplayD("Lower", s.confLower);
        D::DisplayD("Upper", s.confUpper);
        D::DisplayD(tBased ? "t Statistics " : "Chi-Square Statistics ", tBased ? s.tStat : s.waldChiSquare);
        D::DisplayD("DF", s.df);
        D::DisplayD("Significance", s.sig);
    }
    if (fpModelEffectTest == nullptr)
        D::DisplayText(1, "fpModelEffectTest = 0");
    if (fpTypeIModelTestStats != nullptr)
        fpTypeIModelTestStats->Display();
    else
        D::DisplayText(1, "fpTypeIModelTestStats = 0");
    if (fpTypeIIIModelTestStats != nullptr)
        fpTypeIIIModelTestStats->Display();
    else
        D::DisplayText(1, "fpTypeIIIModelTestStats = 0");
    fGoodnessOfFit.Display();
    D::DisplayText(1, "GZLInference display end");
}

} // namespace GZLM_NAMESPACE_800

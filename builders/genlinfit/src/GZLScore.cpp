/*
 * Scores one record at a time against a fitted generalized linear model, giving predictions,
 * standard errors, intervals, residuals and categories. GetValues clears the cache flags, builds
 * the design row in fRow and calls the getters for the requested outputs. The getters also call
 * each other and share a cache for the record: fComputed has one bit per finished output, and
 * const methods overwrite the cached members, so one object can't serve two threads at once.
 * Scalar, ordinal and nominal models use separate getters but the same bits. Scoring types,
 * estimates and covariance have to be set before scoring.
 */
#include "genlinfit/GZLScore.h"

#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkDistFun.h"
#include "statbase/dist/AkMathFun.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::Record;
using ReVero_820::AkSymMatrix;

namespace GZLM_NAMESPACE_800 {

namespace {

constexpr double kMiss = AkMV::kMissing;

bool IsWhole(double v) { return std::floor(v) == v; }

} // namespace

// Keeps the address of designMatrix, which therefore has to outlive this object. fpLink and
// fpVariance are built through fpSettings, and members are initialised in the order the class
// declares them, so fpSettings has to stay declared ahead of both.
GZLScore::GZLScore(const GZLDesignMatrix& designMatrix)
    : fScoringTypes(0),
      fScale(1.0),
      fpSigma(nullptr),
      fpDesignMatrix(&designMatrix),
      fpSettings(&designMatrix.GetSettings()),
      fpLink(ReVero_820::CreateLinkFunction(fpSettings->GetLinkType(), fpSettings->GetLinkParam())),
      fpVariance(CreateVarianceFunction(fpSettings->GetDistType(), fpSettings->GetDistParam())),
      fbValidated(false),
      fDF(0.0),
      fpFactorIndices(&fpSettings->GetEffectFactors()),
      fpFactorCounts(&designMatrix.GetEffectFactorCounts()),
      fComputed(0),
      fXBPRED(kMiss),
      fXBSTDERROR(kMiss),
      fMEANPRED(kMiss),
      fRESID(kMiss),
      fPEARSONRESID(kMiss),
      fCATPRED(kMiss),
      fZ(kMiss),
      fDistType(fpSettings->GetDistType()),
      fModelType(fpSettings->GetGZLModelType()),
      fbSingleDependent(fpSettings->IsSingleDependentForBinomial()),
      fbEventsTrials(fpSettings->IsEventsTrialsForBinomial()),
      fNCategories(fpSettings->GetDependentSize()),
      fResponseShift(0.0) {
    const double level = fpSettings->GetConfidenceLevel();
    if (!AkMV::IsMissing(level)) {
        // Turns a two-sided level into an upper quantile: 0.95 gives q = 0.475 + 0.5 = 0.975, for
        // the normal about 1.96. With a missing level or another test type fZ stays missing, and
        // the interval getters give no bounds.
        const double q = level * 0.5 + 0.5;
        if (fpSettings->GetTestType() == AkConst::TEST_CHI_SQUARE) {
            fZ = ReVero_820::AkDistFun::IdfNorm(q, 0.0, 1.0);
        } else if (fpSettings->GetTestType() == AkConst::TEST_WALD_F) {
            fDF = fpSettings->GetDF();
            fZ = ReVero_820::AkDistFun::IdfT(q, fDF);
        }
    }
    // The design matrix centres the response (and the offset) only when its spread is not 0;
    // the predictions then get the mean back.
    if (designMatrix.IsTransformedResponse()) {
        const DataStat& dep = designMatrix.GetDataStats().GetDependentStat();
        if (dep.stdDev != 0.0)
            fResponseShift = dep.mean;
    }
}

GZLScore::~GZLScore() = default;

void GZLScore::SetScoringTypes(long types) {
    if (types != fScoringTypes)
        fbValidated = false;
    fScoringTypes = types;
}

void GZLScore::SetEstimatedParameters(const std::vector<double>& estimates) {
    if (estimates != fvEstimates)
        fbValidated = false;
    fvEstimates = estimates;
}

void GZLScore::SetScaleValue(double scale) {
    if (scale != fScale)
        fbValidated = false;
    fScale = scale;
}

// Keeps only the pointer, so the matrix has to live as long as scoring goes on. The comparison
// looks at the address, not at the contents.
void GZLScore::SetSigmaMatrix(const AkSymMatrix* sigma) {
    if (sigma != fpSigma)
        fbValidated = false;
    fpSigma = sigma;
}

// Refreshes fZ together with fDF, because the interval getters read fZ alone. For a chi-square
// test the normal quantile stays as it is.
void GZLScore::SetDF(double df) {
    fDF = df;
    const double level = fpSettings->GetConfidenceLevel();
    if (fpSettings->GetTestType() == AkConst::TEST_WALD_F && !AkMV::IsMissing(level))
        fZ = ReVero_820::AkDistFun::IdfT(level * 0.5 + 0.5, df);
}

// Gives the variance function a new parameter, and the link too when it is the negative binomial
// one, so that both use the same value. Returns false and changes nothing if either object is
// null.
bool GZLScore::SetParam(double param) {
    if (!fpVariance || !fpLink)
        return false;
    fpVariance->SetParam(param);
    if (fpSettings->GetLinkType() == AkConst::LINK_NEGATIVE_BINOMIAL)
        fpLink->SetParam(param);
    return true;
}

// Checks that the requested outputs have the inputs they need. A success is remembered in
// fbValidated, so a long run of records pays for the checks once; a failure is not, so the next
// call tests again.
bool GZLScore::IsValid() const {
    if (fbValidated)
        return true;
    if (fScoringTypes <= 0)
        return false;
    constexpr long kMLOnly = kLEVERAGE | kDEVIANCERESID | kSTDPEARSONRESID | kSTDDEVIANCERESID | kLIKELIHOODRESID | kCOOK;
    if (fModelType != GZLConst_800::MODEL_GZLM && (fScoringTypes & kMLOnly) != 0)
        return false;
    if ((fScoringTypes & (kXBSTDERROR | kCIMEANPRED)) != 0 && fpSigma == nullptr)
        return false;
    // PickCategory breaks ties with the counts of the dependent categories, so they are required
    // here.
    if ((fScoringTypes & kCATPRED) != 0 &&
        (fDistType == AkConst::DIST_ORDINAL_MULTINOMIAL || fDistType == AkConst::DIST_NOMINAL_MULTINOMIAL)) {
        const auto* counts = fpDesignMatrix->GetFactorCounts().GetDependCountsPtr();
        if (counts == nullptr || counts->empty())
            return false;
    }
    fbValidated = true;
    return true;
}

// Resetting fComputed comes first, since flags left by the previous record would make the getters
// return its values. On an early error return stats holds only what Initialize left in it.
AkStatus GZLScore::GetValues(const Record& record, GZLScoreStats& stats) const {
    AkStatus result;
    fComputed = 0;
    stats.Initialize();
    if (!GZLScore::IsValid())
        return GZLStatus::Error(GZLStatus::kNoScoreSettings);
    if (!IsCategoryUsed(record))
        return GZLStatus::Error(GZLStatus::kCaseWithUnusedCategory);
    fRow.Initialize(0);
    const AkStatus rowStatus = fpDesignMatrix->NewRow(record, fRow, true);
    if (!rowStatus.IsOK())
        return GZLStatus::Error(rowStatus.GetErrorCode());
    const long types = fScoringTypes;
    const bool ordinal = fDistType == AkConst::DIST_ORDINAL_MULTINOMIAL;
    if (ordinal || fDistType == AkConst::DIST_NOMINAL_MULTINOMIAL) {
        // An empty vector marks a failed output. It is still handed to stats and the remaining
        // outputs are still computed, so an error can come with partly filled stats.
        const AkStatus failed = GZLStatus::Error(GZLStatus::kScoringFailed);
        if (types & kXBPRED) {
            const std::vector<double>& v = ordinal ? GetXBPREDMULTINOMIAL() : GetXBPREDNOMINAL();
            if (v.empty())
                result = failed;
            stats.SetXBPREDMULTINOMIAL(v);
        }
        if (types & kXBSTDERROR) {
            const std::vector<double>& v = ordinal ? GetXBSTDERRORMULTINOMIAL() : GetXBSTDERRORNOMINAL();
            if (v.empty())
                result = failed;
            stats.SetXBSTDERRORMULTINOMIAL(v);
        }
        if (types & kMEANPRED) {
            const std::vector<double>& v = ordinal ? GetMEANPREDMULTINOMIAL() : GetMEANPREDNOMINAL();
            if (v.empty())
                result = failed;
            stats.SetMEANPREDMULTINOMIAL(v);
        }
        if (types & kCIMEANPRED) {
            const std::vector<Interval>& v = ordinal ? GetCIMEANPREDMULTINOMIAL() : GetCIMEANPREDNOMINAL();
            if (v.empty())
                result = failed;
            stats.SetCIMEANPREDMULTINOMIAL(v);
        }
        if (types & kCATPRED)
            stats.SetCATPRED(ordinal ? GetCATPREDMultinomial() : GetCATPREDNominal());
        return result;
    }
    // The shift goes into the values given to stats and never into the cached members, because
    // GetRESID compares the cached mean with a response that is centred as well. With a mean of
    // 50, a cached prediction of 1.5 is reported as 51.5. A missing value passes unchanged, as
    // adding to it would make it look like a real number.
    const double shift = fResponseShift;
    auto shifted = [shift](double v) { return AkMV::IsMissing(v) ? v : v + shift; };
    if (types & kXBPRED) {
        const double eta = GetXBPRED();
        if (AkMV::IsMissing(eta))
            result = GZLStatus::Error(GZLStatus::kScoringFailed);
        stats.SetXBPRED(shifted(eta));
    }
    if (types & kXBSTDERROR)
        stats.SetXBSTDERROR(GetXBSTDERROR());
    if (types & kMEANPRED)
        stats.SetMEANPRED(shifted(GetMEANPRED()));
    if (types & kCIMEANPRED) {
        const Interval ci = GetCIMEANPRED();
        stats.SetCIMEANPRED(Interval(shifted(ci.first), shifted(ci.second)));
    }
    if (types & kRESID)
        stats.SetRESID(GetRESID(nullptr));
    if (types & kPEARSONRESID)
        stats.SetPEARSONRESID(GetPEARSONRESID());
    if (fDistType == AkConst::DIST_BINOMIAL && (types & kCATPRED))
        stats.SetCATPRED(GetCATPREDBinomial());
    return result;
}

// ---- record checks

bool GZLScore::IsCategoryUsed(const Record& record) const {
    const std::vector<int>& factors = *fpFactorIndices;
    for (std::size_t i = 0; i < factors.size(); ++i) {
        const auto* counts = fpFactorCounts->GetCountsPtr(static_cast<int>(i));
        if (counts == nullptr)
            return false;
        const int index = factors[i];
        if (index < 0 || index >= record.Size())
            return false;
        // Only a finite value in [0, count) is converted: a missing or huge value would not fit
        // the integer the category is read as.
        const double v = record[index];
        const double n = static_cast<double>(counts->size());
        if (AkMV::IsMissing(v) || !std::isfinite(v) || v < 0.0 || v >= n)
            return false;
        // Adding 0.5 rounds to the nearest code, which can reach the count itself: with 3
        // categories, 2.6 passes the range test above, becomes 3 and is turned down by the size
        // check below.
        const auto c = static_cast<unsigned>(static_cast<int>(v + 0.5));
        if (c >= counts->size() || !((*counts)[c].first > 0.0))
            return false;
    }
    return true;
}

bool GZLScore::HasGoodTrials() const {
    const double n = fRow.trials;
    return !AkMV::IsMissing(n) && n > 0.0 && IsWhole(n);
}

// Tells whether the observed response is possible under the distribution. Residuals are missing
// when it is not, while predictions don't ask. For events and trials both have to be whole, and
// events can't exceed trials: 3 of 5 is accepted, 5 of 3 is not.
bool GZLScore::IsValidDependent() const {
    const double y = fRow.dependent;
    if (AkMV::IsMissing(y))
        return false;
    if (IsEventsTrials()) {
        const double n = fRow.trials, e = fRow.events;
        return HasGoodTrials() && !AkMV::IsMissing(e) && e >= 0.0 && IsWhole(e) && e <= n;
    }
    switch (fDistType) {
    case AkConst::DIST_BINOMIAL:
        return !fbSingleDependent || y == 0.0 || y == 1.0;
    case AkConst::DIST_NEGATIVE_BINOMIAL:
    case AkConst::DIST_POISSON:
        return y >= 0.0 && IsWhole(y);
    case AkConst::DIST_GAMMA:
    case AkConst::DIST_INVERSE_GAUSSIAN:
        return y > 0.0;
    case AkConst::DIST_TWEEDIE:
        return y >= 0.0;
    default:
        return true;
    }
}

// ---- scalar outputs

double GZLScore::GetXBPRED() const {
    if (IsComputed(kXBPRED))
        return fXBPRED;
    if (fRow.invalid || AkMV::IsMissing(fRow.offset))
        return kMiss;
    // Only positions present in both vectors enter the sum, so without estimates the predictor is
    // the offset alone.
    const std::size_t p = std::min(fvEstimates.size(), fRow.effectValues.size());
    double eta = fRow.offset;
    for (std::size_t i = 0; i < p; ++i)
        eta += fRow.effectValues[i] * fvEstimates[i];
    fXBPRED = eta;
    MarkComputed(kXBPRED);
    return eta;
}

double GZLScore::GetXBSTDERROR() const {
    if (IsComputed(kXBSTDERROR))
        return fXBSTDERROR;
    if (fRow.invalid || fvEstimates.empty() || fpSigma == nullptr)
        return kMiss;
    const double v = fpSigma->ComputeVSV(fRow.effectValues);
    if (AkMV::IsMissing(v))
        return kMiss;
    // Rounding can leave a variance near 0 slightly negative; it then counts as 0 instead of
    // giving NaN.
    fXBSTDERROR = v >= 0.0 ? std::sqrt(v) : 0.0;
    MarkComputed(kXBSTDERROR);
    return fXBSTDERROR;
}

// Applies the inverse link to the predictor. For events and trials the result is an expected
// number of events, not a probability: 0.3 with 20 trials gives 6. Code that needs the probability
// has to divide by the trials again.
double GZLScore::GetMEANPRED() const {
    if (IsComputed(kMEANPRED))
        return fMEANPRED;
    if (IsEventsTrials() && !HasGoodTrials())
        return kMiss;
    const double eta = GetXBPRED();
    if (AkMV::IsMissing(eta))
        return kMiss;
    double mu = fpLink->GetInverseValue(eta, nullptr);
    if (AkMV::IsMissing(mu))
        return kMiss;
    if (IsEventsTrials())
        mu *= fRow.trials;
    fMEANPRED = mu;
    MarkComputed(kMEANPRED);
    return mu;
}

// Builds the interval on the predictor scale, from eta - d to eta + d, and maps each end through
// the inverse link, so it need not be symmetric about the mean. Each end can fail on its own and
// is then missing.
GZLScore::Interval GZLScore::GetCIMEANPRED() const {
    const Interval none(kMiss, kMiss);
    if (IsEventsTrials() && !HasGoodTrials())
        return none;
    const double eta = GetXBPRED();
    const double se = GetXBSTDERROR();
    if (AkMV::IsMissing(eta) || AkMV::IsMissing(se) || AkMV::IsMissing(fZ))
        return none;
    const double d = se * fZ;
    const double n = IsEventsTrials() ? fRow.trials : 1.0;
    int code = 0;
    double lower = fpLink->GetInverseValue(eta - d, &code);
    lower = code != 0 || AkMV::IsMissing(lower) ? kMiss : lower * n;
    code = 0;
    double upper = fpLink->GetInverseValue(eta + d, &code);
    upper = code != 0 || AkMV::IsMissing(upper) ? kMiss : upper * n;
    const bool hasLower = !AkMV::IsMissing(lower), hasUpper = !AkMV::IsMissing(upper);
    // A decreasing link swaps the ends: with an inverse of 1/eta, eta = 2 and d = 1 the mapped
    // ends are 1 and 1/3, returned as (1/3, 1).
    if (hasLower && hasUpper)
        return Interval(std::min(lower, upper), std::max(lower, upper));
    if (!hasLower && !hasUpper)
        return none;
    // One end only: it keeps its side of the mean unless a decreasing link put it on the other.
    code = 0;
    double mean = fpLink->GetInverseValue(eta, &code);
    if (code != 0 || AkMV::IsMissing(mean))
        return none;
    mean *= n;
    if (hasLower)
        return lower <= mean ? Interval(lower, kMiss) : Interval(kMiss, lower);
    // With an inverse of 1/eta, eta = 0.5 and d = 0.5, the surviving end is 1/1 = 1. It lies below
    // the mean of 2, so it is returned as the lower bound.
    return upper >= mean ? Interval(kMiss, upper) : Interval(upper, kMiss);
}

// Observed minus expected, in counts for events and trials. The mean is handed back through the
// pointer as well, but is left untouched when the response is not valid, so callers set their
// variable to missing beforehand.
double GZLScore::GetRESID(double* mean) const {
    if (IsComputed(kRESID)) {
        if (mean != nullptr)
            *mean = GetMEANPRED();
        return fRESID;
    }
    if (!IsValidDependent())
        return kMiss;
    const double mu = GetMEANPRED();
    if (mean != nullptr)
        *mean = mu;
    if (AkMV::IsMissing(mu))
        return kMiss;
    const double y = IsEventsTrials() ? fRow.events : fpSettings->CheckDepCategory(fRow.dependent);
    if (AkMV::IsMissing(y))
        return kMiss;
    fRESID = y - mu;
    MarkComputed(kRESID);
    return fRESID;
}

double GZLScore::GetPEARSONRESID() const {
    if (IsComputed(kPEARSONRESID))
        return fPEARSONRESID;
    const double omega = fRow.omegaWeight;
    if (!IsValidDependent() || AkMV::IsMissing(omega) || omega <= 0.0)
        return kMiss;
    double mu = kMiss;
    const double r = GetRESID(&mu);
    if (AkMV::IsMissing(r) || AkMV::IsMissing(mu))
        return kMiss;
    // An exact fit gives 0 before the variance is looked at, so a variance of 0 can't turn it into
    // a missing value.
    if (r == 0.0)
        return 0.0;
    double v;
    double w = omega;
    if (IsEventsTrials()) {
        const double n = fRow.trials;
        if (n == 0.0)
            return kMiss;
        // Variance of a binomial count, n p (1 - p), written with mu = n p. With 8 events, 20
        // trials, mu = 6 and omega = 20: r = 2, v = 6 * 0.7 = 4.2, w = 1 / 4.2, and the result is
        // about 0.976.
        v = mu * (1.0 - mu / n);
        w /= n;
    } else {
        v = fpVariance->Compute(mu);
    }
    if (AkMV::IsMissing(v) || v == 0.0)
        return kMiss;
    w /= v;
    double result = r * std::sqrt(w);
    // For this model type the scale is divided out here. GZLScoreForGZLM brings it in later,
    // through GetHSqrt, so dividing for its model type too would count it twice.
    if (fModelType == GZLConst_800::MODEL_GZLMMM) {
        if (fScale <= 0.0)
            return kMiss;
        result /= std::sqrt(fScale);
    }
    fPEARSONRESID = result;
    MarkComputed(kPEARSONRESID);
    return result;
}

// mu is the probability of the category that is not the reference, and 0.5 or more picks that one.
// With reference 0, mu = 0.7 gives 1; with reference 1 it gives 0.
double GZLScore::GetCATPREDBinomial() const {
    if (!IsFlagTarget())
        return kMiss;
    const double mu = GetMEANPRED();
    if (AkMV::IsMissing(mu))
        return kMiss;
    // A negative reference names the last category (1), as the response coding reads it.
    const int ref = fpSettings->GetDependentRefCateg() < 0 ? 1 : fpSettings->GetDependentRefCateg();
    if (mu >= 0.5)
        return ref == 0 ? 1.0 : 0.0;
    return static_cast<double>(ref);
}

// ---- ordinal multinomial

const std::vector<double>& GZLScore::GetXBPREDMULTINOMIAL() const {
    // The estimates hold the K - 1 thresholds first and the effects after them. Each predictor is
    // its threshold minus s, and the offset is part of s. With thresholds -1 and 1, an effect of
    // 0.5, x = 2 and offset 0, s is 1 and the predictors are -2 and 0.
    if (IsComputed(kXBPRED))
        return fvXBPREDs;
    fvXBPREDs.clear();
    if (fRow.invalid || AkMV::IsMissing(fRow.offset))
        return fvXBPREDs;
    const int nThresholds = fNCategories - 1;
    const std::size_t nx = fRow.effectValues.size();
    // The sign test has to come first: a negative count added to the unsigned nx would wrap around
    // and spoil the size comparison.
    if (nThresholds < 0 || fvEstimates.size() < nThresholds + nx)
        return fvXBPREDs;
    double s = fRow.offset;
    for (std::size_t i = 0; i < nx; ++i)
        s += fRow.effectValues[i] * fvEstimates[nThresholds + i];
    for (int j = 0; j < nThresholds; ++j)
        fvXBPREDs.push_back(fvEstimates[static_cast<std::size_t>(j)] - s);
    MarkComputed(kXBPRED);
    return fvXBPREDs;
}

const std::vector<double>& GZLScore::GetXBSTDERRORMULTINOMIAL() const {
    if (IsComputed(kXBSTDERROR))
        return fvXBSTDERRORs;
    fvXBSTDERRORs.clear();
    if (fRow.invalid || fpSigma == nullptr)
        return fvXBSTDERRORs;
    const int nThresholds = fNCategories - 1;
    const int nx = static_cast<int>(fRow.effectValues.size());
    if (nThresholds < 0 || fpSigma->GetNRows() < nThresholds + nx)
        return fvXBSTDERRORs;
    const double* x = fRow.effectValues.data();
    const double v = fpSigma->ComputeVSWParts(x, nThresholds, nx, x, nThresholds, nx);
    const double one = 1.0;
    for (int j = 0; j < nThresholds; ++j) {
        const double cross = fpSigma->ComputeVSWParts(x, nThresholds, nx, &one, j, 1);
        const double var = fpSigma->GetElem(j, j) - 2.0 * cross + v;
        fvXBSTDERRORs.push_back(var >= 0.0 ? std::sqrt(var) : 0.0);
    }
    MarkComputed(kXBSTDERROR);
    return fvXBSTDERRORs;
}

// Gives cumulative probabilities, one per threshold, not those of single categories. If the
// predictors fail, the vector keeps its length with missing entries and is still marked as
// computed, so readers have to test the entries.
const std::vector<double>& GZLScore::GetMEANPREDMULTINOMIAL() const {
    if (IsComputed(kMEANPRED))
        return fvMEANPREDs;
    const int nThresholds = std::max(fNCategories - 1, 0);
    fvMEANPREDs.assign(static_cast<std::size_t>(nThresholds), kMiss);
    const std::vector<double>& eta = GetXBPREDMULTINOMIAL();
    if (eta.size() == static_cast<std::size_t>(nThresholds)) {
        for (int j = 0; j < nThresholds; ++j)
            fvMEANPREDs[static_cast<std::size_t>(j)] = fpLink->GetInverseValue(eta[static_cast<std::size_t>(j)], nullptr);
    }
    MarkComputed(kMEANPRED);
    return fvMEANPREDs;
}

const std::vector<GZLScore::Interval>& GZLScore::GetCIMEANPREDMULTINOMIAL() const {
    if (IsComputed(kCIMEANPRED))
        return fvCIMEANPREDs;
    fvCIMEANPREDs.clear();
    const std::vector<double>& eta = GetXBPREDMULTINOMIAL();
    const std::vector<double>& se = GetXBSTDERRORMULTINOMIAL();
    if (eta.empty() || se.empty() || AkMV::IsMissing(fZ))
        return fvCIMEANPREDs;
    const std::size_t n = std::min(eta.size(), se.size());
    for (std::size_t j = 0; j < n; ++j) {
        const double d = fZ * se[j];
        fvCIMEANPREDs.emplace_back(fpLink->GetInverseValue(eta[j] - d, nullptr),
                                   fpLink->GetInverseValue(eta[j] + d, nullptr));
    }
    MarkComputed(kCIMEANPRED);
    return fvCIMEANPREDs;
}

bool GZLScore::FillOrdinalCategoryProbs() const {
    const std::vector<double>& gamma = GetMEANPREDMULTINOMIAL();
    fvCategoryProbs.resize(gamma.size() + 1);
    double previous = 0.0;
    for (std::size_t j = 0; j <= gamma.size(); ++j) {
        const double g = j < gamma.size() ? gamma[j] : 1.0;
        if (AkMV::IsMissing(g))
            return false;
        fvCategoryProbs[j] = g - previous;
        previous = g;
    }
    return true;
}

double GZLScore::PickCategory(const std::vector<double>& probs) const {
    const double eps = kTieTolerance / (static_cast<double>(fNCategories) + 1.0);
    double best = -DBL_MAX;
    fvCandidates.clear();
    for (std::size_t j = 0; j < probs.size(); ++j) {
        const double p = probs[j];
        if (AkMV::IsMissing(p))
            return kMiss;
        // The tie test runs before the larger-than test, so a value ahead by less than eps joins
        // the candidates instead of replacing them.
        if (j == 0) {
            fvCandidates.push_back(0);
            best = p;
        } else if (std::fabs(p - best) < eps) {
            fvCandidates.push_back(static_cast<int>(j));
        } else if (p > best) {
            fvCandidates.clear();
            fvCandidates.push_back(static_cast<int>(j));
            best = p;
        }
    }
    if (fvCandidates.empty())
        return kMiss;
    // Probabilities 0.4, 0.4 and 0.2 with counts 10, 25 and 5 leave candidates 0 and 1, and
    // category 1 wins. Without counts the first candidate stays.
    int chosen = fvCandidates.front();
    const auto* counts = fpDesignMatrix->GetFactorCounts().GetDependCountsPtr();
    if (fvCandidates.size() > 1 && counts != nullptr) {
        // Among tied categories the one seen most often in training; on equal counts the first.
        double most = -DBL_MAX;
        for (int c : fvCandidates) {
            const double count = static_cast<std::size_t>(c) < counts->size() ? (*counts)[static_cast<std::size_t>(c)].first : 0.0;
            if (count > most) {
                most = count;
                chosen = c;
            }
        }
    }
    return static_cast<double>(chosen);
}

// Leaves the category probabilities in fvCategoryProbs as a side effect. They belong to the
// current record while kCATPRED is marked, and GZLScoreForGZLM reads them from there.
double GZLScore::GetCATPREDMultinomial() const {
    if (IsComputed(kCATPRED))
        return fCATPRED;
    if (!FillOrdinalCategoryProbs())
        return kMiss;
    fCATPRED = PickCategory(fvCategoryProbs);
    if (AkMV::IsMissing(fCATPRED))
        return kMiss;
    MarkComputed(kCATPRED);
    return fCATPRED;
}

// ---- nominal multinomial

const std::vector<double>& GZLScore::GetXBPREDNOMINAL() const {
    // The estimates hold one block of b coefficients for each category but the last, one after
    // another: with 3 categories and b = 2, the second block starts at index 2. Unlike in the
    // ordinal model, the offset takes no part.
    if (IsComputed(kXBPRED))
        return fvXBPREDs;
    fvXBPREDs.clear();
    if (fRow.invalid)
        return fvXBPREDs;
    const std::size_t b = fRow.effectValues.size();
    const int blocks = fNCategories - 1;
    if (blocks < 0 || fvEstimates.size() < b * static_cast<std::size_t>(blocks))
        return fvXBPREDs;
    for (int k = 0; k < blocks; ++k) {
        const double* beta = fvEstimates.data() + static_cast<std::size_t>(k) * b;
        double eta = 0.0;
        for (std::size_t i = 0; i < b; ++i)
            eta += fRow.effectValues[i] * beta[i];
        fvXBPREDs.push_back(eta);
    }
    MarkComputed(kXBPRED);
    return fvXBPREDs;
}

const std::vector<double>& GZLScore::GetXBSTDERRORNOMINAL() const {
    if (IsComputed(kXBSTDERROR))
        return fvXBSTDERRORs;
    fvXBSTDERRORs.clear();
    if (fRow.invalid || fpSigma == nullptr)
        return fvXBSTDERRORs;
    const int b = static_cast<int>(fRow.effectValues.size());
    // Uses the diagonal block of Sigma that starts at k * b. A missing variance still gets an
    // entry, so positions keep matching the predictors.
    for (int k = 0; k + 1 < fNCategories; ++k) {
        const double v = fpSigma->ComputeVSymSubW(k * b, b, fRow.effectValues, 0, fRow.effectValues, 0);
        fvXBSTDERRORs.push_back(AkMV::IsMissing(v) ? kMiss : (v <= 0.0 ? 0.0 : std::sqrt(v)));
    }
    MarkComputed(kXBSTDERROR);
    return fvXBSTDERRORs;
}

// Gives one probability for each of the K categories, straight from the row and the estimates. On
// failure the vector keeps its length, filled with missing values, and is marked as computed.
const std::vector<double>& GZLScore::GetMEANPREDNOMINAL() const {
    if (IsComputed(kMEANPRED))
        return fvMEANPREDs;
    const int k = std::max(fNCategories, 0);
    const int b = static_cast<int>(fRow.effectValues.size());
    if (!fpNomStats || fpNomStats->GetNBasicParams() != b)
        fpNomStats = std::make_unique<GZLNomAccumStats>(b, k);
    fvMEANPREDs.resize(static_cast<std::size_t>(k));
    double logRef = 0.0;
    if (!fpNomStats->ComputeProbabilities(fRow, fvEstimates, fvMEANPREDs, logRef))
        std::fill(fvMEANPREDs.begin(), fvMEANPREDs.end(), kMiss);
    MarkComputed(kMEANPRED);
    return fvMEANPREDs;
}

// Delta method: the variance of a probability is g' V g, with g its gradient in the K - 1
// predictors and V their covariance. The interval is symmetric on the probability scale, while the
// ordinal one is mapped through the link.
const std::vector<GZLScore::Interval>& GZLScore::GetCIMEANPREDNOMINAL() const {
    if (IsComputed(kCIMEANPRED))
        return fvCIMEANPREDs;
    fvCIMEANPREDs.clear();
    if (AkMV::IsMissing(fZ) || fpSigma == nullptr)
        return fvCIMEANPREDs;
    const std::vector<double>& probs = GetMEANPREDNOMINAL();
    const int k = fNCategories;
    const int m = k - 1;
    const int b = static_cast<int>(fRow.effectValues.size());
    if (m < 1 || static_cast<int>(probs.size()) != k || fpSigma->GetNRows() < m * b)
        return fvCIMEANPREDs;
    // x' Sigma_ij x over the pairs of coefficient blocks.
    const double* x = fRow.effectValues.data();
    fvBlockVSV.resize(static_cast<std::size_t>(m) * m);
    // Sigma is symmetric, so the pairs (i, j) and (j, i) give the same number; one is computed and
    // mirrored.
    for (int i = 0; i < m; ++i)
        for (int j = 0; j <= i; ++j) {
            const double v = fpSigma->ComputeVSWParts(x, i * b, b, x, j * b, b);
            fvBlockVSV[static_cast<std::size_t>(i) * m + j] = v;
            fvBlockVSV[static_cast<std::size_t>(j) * m + i] = v;
        }
    fvGradient.resize(static_cast<std::size_t>(m));
    // i runs over K categories, but the gradient has K - 1 entries because the last category has
    // no block. For probabilities 0.5, 0.3 and 0.2 it is (0.25, -0.15) for category 0 and (-0.10,
    // -0.06) for category 2.
    for (int i = 0; i < k; ++i) {
        const double pi = probs[static_cast<std::size_t>(i)];
        bool missing = AkMV::IsMissing(pi);
        for (int j = 0; j < m && !missing; ++j) {
            const double pj = probs[static_cast<std::size_t>(j)];
            missing = AkMV::IsMissing(pj);
            fvGradient[static_cast<std::size_t>(j)] = j == i ? pi * (1.0 - pi) : -pi * pj;
        }
        double var = 0.0;
        for (int r = 0; r < m && !missing; ++r)
            for (int c = 0; c < m; ++c) {
                const double v = fvBlockVSV[static_cast<std::size_t>(r) * m + c];
                if (AkMV::IsMissing(v)) {
                    missing = true;
                    break;
                }
                var += fvGradient[static_cast<std::size_t>(r)] * v * fvGradient[static_cast<std::size_t>(c)];
            }
        // Every category gets an entry, missing or not, so positions match the probabilities. A
        // variance of 0 or less shrinks the interval to the probability itself.
        if (missing)
            fvCIMEANPREDs.emplace_back(kMiss, kMiss);
        else if (var > 0.0)
            fvCIMEANPREDs.emplace_back(pi - fZ * std::sqrt(var), pi + fZ * std::sqrt(var));
        else
            fvCIMEANPREDs.emplace_back(pi, pi);
    }
    MarkComputed(kCIMEANPRED);
    return fvCIMEANPREDs;
}

double GZLScore::GetCATPREDNominal() const {
    if (IsComputed(kCATPRED))
        return fCATPRED;
    const std::vector<double>& probs = GetMEANPREDNOMINAL();
    fCATPRED = PickCategory(probs);
    if (AkMV::IsMissing(fCATPRED))
        return kMiss;
    MarkComputed(kCATPRED);
    return fCATPRED;
}

} // namespace GZLM_NAMESPACE_800

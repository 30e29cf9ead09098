/*
 * Adds case diagnostics and confidence measures to the base scoring. GetValues first lets GZLScore
 * score the record, which resets the cache and fills fRow, and only then calls the getters here,
 * which rely on both. Most diagnostics build on the leverage: GetHSqrt derives the standardising
 * factor from it, and the standardised residuals, the likelihood residual and Cook's distance
 * follow. A missing value at one stage generally makes the outputs built on it missing too.
 */
#include "genlinfit/GZLScoreForGZLM.h"

#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"
#include "statbase/dist/AkMathFun.h"

#include <cmath>

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using AkCommon_820::Record;
using ReVero_820::AkSymMatrix;

namespace GZLM_NAMESPACE_800 {

namespace {

constexpr double kMiss = AkMV::kMissing;

// The square must not be negative, which both callers test first. A sign of 0 gives the positive
// root.
double SignedRoot(double square, double sign) {
    const double root = std::sqrt(square);
    return sign < 0.0 ? -root : root;
}

} // namespace

GZLScoreForGZLM::GZLScoreForGZLM(GZLDesignMatrix& designMatrix)
    : GZLScore(designMatrix),
      fpHessianInv(nullptr),
      fNonRedundants(0),
      fpDeviance(CreateDevianceFunction(fpSettings->GetDistType(), fpSettings->GetDistParam())),
      fTrueIndex(1),
      fDEVIANCERESID(kMiss),
      fSTDPEARSONRESID(kMiss),
      fLEVERAGE(kMiss) {}

void GZLScoreForGZLM::SetHessianMatrix(const AkSymMatrix* hessianInverse) {
    if (hessianInverse != fpHessianInv)
        fbValidated = false;
    fpHessianInv = hessianInverse;
}

void GZLScoreForGZLM::SetNumOfNonRedundants(int n) {
    if (n != fNonRedundants)
        fbValidated = false;
    fNonRedundants = n;
}

// The base check sets fbValidated when it succeeds, so the flag is withdrawn until the conditions
// of this class hold too. Otherwise a failure below would leave the object marked as validated.
bool GZLScoreForGZLM::IsValid() const {
    if (!GZLScore::IsValid())
        return false;
    fbValidated = false;
    // The plain deviance residual is not in this mask because it doesn't use the leverage.
    constexpr long kNeedH = kLEVERAGE | kSTDPEARSONRESID | kSTDDEVIANCERESID | kLIKELIHOODRESID;
    if ((fScoringTypes & kNeedH) != 0 && fpHessianInv == nullptr)
        return false;
    if ((fScoringTypes & kCOOK) != 0 && (fpHessianInv == nullptr || fNonRedundants <= 0))
        return false;
    fbValidated = true;
    return true;
}

AkStatus GZLScoreForGZLM::GetValues(const Record& record, GZLScoreStats& stats) const {
    const AkStatus result = GZLScore::GetValues(record, stats);
    if (result.IsError())
        return result;
    const long types = fScoringTypes;
    if (fDistType == AkConst::DIST_ORDINAL_MULTINOMIAL || fDistType == AkConst::DIST_NOMINAL_MULTINOMIAL) {
        if (types & kConf1)
            stats.SetConf1(GetConf1());
        if (types & kConf2)
            stats.SetConf2(GetConf2());
        return result;
    }
    if (types & kLEVERAGE)
        stats.SetLEVERAGE(GetLEVERAGE());
    if (types & kDEVIANCERESID)
        stats.SetDEVIANCERESID(GetDEVIANCERESID());
    if (types & kSTDPEARSONRESID)
        stats.SetSTDPEARSONRESID(GetSTDPEARSONRESID());
    if (types & kSTDDEVIANCERESID)
        stats.SetSTDDEVIANCERESID(GetSTDDEVIANCERESID());
    if (types & kLIKELIHOODRESID)
        stats.SetLIKELIHOODRESID(GetLIKELIHOODRESID());
    if (types & kCOOK)
        stats.SetCOOK(GetCOOK());
    if (IsFlagTarget()) {
        if (types & kConf1)
            stats.SetConf1(GetConf1());
        if (types & kConf2)
            stats.SetConf2(GetConf2());
        if (types & kRawPropensity)
            stats.SetRawPropensity(GetRawPropensity(fTrueIndex));
    }
    return result;
}

// Working weight omega / (scale * V(mu) * g'(mu)^2), with g the link. For a logit link with mu =
// 0.5 and omega and scale of 1, V is 0.25 and g' is 4, so the weight is 1 / 0.25 / 16 = 0.25.
double GZLScoreForGZLM::GetWe() const {
    if (IsEventsTrials() && !HasGoodTrials())
        return kMiss;
    const double omega = fRow.omegaWeight;
    if (AkMV::IsMissing(omega) || omega <= 0.0)
        return kMiss;
    double mu = GetMEANPRED();
    if (AkMV::IsMissing(mu))
        return kMiss;
    // GetMEANPRED returns a count for events and trials, while the variance and link functions are
    // evaluated at the probability: 6 of 20 goes back to 0.3.
    if (IsEventsTrials() && fRow.trials != 0.0)
        mu /= fRow.trials;
    const double v = fpVariance->Compute(mu);
    if (AkMV::IsMissing(v) || v == 0.0)
        return kMiss;
    const double d = fpLink->Get1stDerivativeValue(mu, nullptr);
    if (AkMV::IsMissing(d) || d == 0.0)
        return kMiss;
    if (fScale <= 0.0)
        return kMiss;
    return omega / fScale / v / (d * d);
}

double GZLScoreForGZLM::GetLEVERAGE() const {
    if (IsComputed(kLEVERAGE))
        return fLEVERAGE;
    if (fRow.invalid || fpHessianInv == nullptr)
        return kMiss;
    const double we = GetWe();
    if (AkMV::IsMissing(we))
        return kMiss;
    const double q = fpHessianInv->ComputeVSV(fRow.effectValues);
    // Rounding can push the product just outside [0, 1]. The clamp turns 1.0000001 into exactly 1,
    // the value that GetHSqrt and GetCOOK test for before dividing by 1 - h.
    fLEVERAGE = AkMV::IsMissing(q) ? kMiss : std::min(std::max(we * q, 0.0), 1.0);
    MarkComputed(kLEVERAGE);
    return fLEVERAGE;
}

// Factor 1 / sqrt((1 - h) * scale) that standardises a residual: h = 0.19 with scale 1 gives 1 /
// 0.9, about 1.11.
double GZLScoreForGZLM::GetHSqrt() const {
    const double h = GetLEVERAGE();
    if (AkMV::IsMissing(h) || h == 1.0 || fScale <= 0.0)
        return kMiss;
    const double b = 1.0 / ((1.0 - h) * fScale);
    return b < 0.0 ? kMiss : std::sqrt(b);
}

double GZLScoreForGZLM::GetDEVIANCERESID() const {
    if (IsComputed(kDEVIANCERESID))
        return fDEVIANCERESID;
    const double y = fRow.dependent;
    const double omega = fRow.omegaWeight;
    if (AkMV::IsMissing(y) || AkMV::IsMissing(omega) || omega <= 0.0)
        return kMiss;
    if (IsEventsTrials() && !HasGoodTrials())
        return kMiss;
    double mu = kMiss;
    const double r = GetRESID(&mu);
    if (AkMV::IsMissing(r))
        return kMiss;
    double mean = mu, response = y, weight = omega, trials = fRow.trials, events = fRow.events;
    // A flag target is treated as omega trials with the same outcome: response 1 with omega = 3
    // becomes 3 events in 3 trials.
    if (IsFlagTarget()) {
        const double c = fpSettings->CheckDepCategory(y);
        events = c * omega;
        response = c;
        // The binomial deviance multiplies weight and trials: the scale weight is counted once,
        // as the trials.
        trials = omega;
        weight = 1.0;
    } else if (IsEventsTrials() && trials != 0.0) {
        weight = omega / trials;
        mean = mu / trials;
    }
    fpDeviance->Initialize();
    const double d = fpDeviance->Compute(mean, response, 1.0, weight, trials, events);
    if (AkMV::IsMissing(d) || d < 0.0)
        return kMiss;
    // The deviance itself has no direction, so the sign is taken from the raw residual.
    fDEVIANCERESID = SignedRoot(d, r);
    MarkComputed(kDEVIANCERESID);
    return fDEVIANCERESID;
}

double GZLScoreForGZLM::GetSTDPEARSONRESID() const {
    if (IsComputed(kSTDPEARSONRESID))
        return fSTDPEARSONRESID;
    const double hs = GetHSqrt();
    if (AkMV::IsMissing(hs))
        return kMiss;
    const double pearson = GetPEARSONRESID();
    if (AkMV::IsMissing(pearson))
        return kMiss;
    if (pearson == 0.0)
        return 0.0;
    fSTDPEARSONRESID = hs * pearson;
    MarkComputed(kSTDPEARSONRESID);
    return fSTDPEARSONRESID;
}

double GZLScoreForGZLM::GetSTDDEVIANCERESID() const {
    const double hs = GetHSqrt();
    if (AkMV::IsMissing(hs))
        return kMiss;
    const double dev = GetDEVIANCERESID();
    if (AkMV::IsMissing(dev))
        return kMiss;
    return dev == 0.0 ? 0.0 : hs * dev;
}

// Weighted mix of the two standardised residuals, h * sp^2 + (1 - h) * sd^2, under a root that
// takes the sign of the raw residual. With sp = 2, sd = 1.5 and h = 0.2 it is 0.8 + 1.8 = 2.6, so
// the result is about 1.61 in size.
double GZLScoreForGZLM::GetLIKELIHOODRESID() const {
    const double sp = GetSTDPEARSONRESID();
    const double sd = GetSTDDEVIANCERESID();
    if (AkMV::IsMissing(sp) || AkMV::IsMissing(sd))
        return kMiss;
    if (sp == 0.0 && sd == 0.0)
        return 0.0;
    const double h = GetLEVERAGE();
    const double r = GetRESID(nullptr);
    if (AkMV::IsMissing(h) || AkMV::IsMissing(r))
        return kMiss;
    const double c = sp * sp * h + sd * sd * (1.0 - h);
    return c < 0.0 ? kMiss : SignedRoot(c, r);
}

// Cook's distance, sp^2 * h / ((1 - h) * p), with p the number of nonredundant parameters: sp = 2,
// h = 0.2 and p = 4 give 0.25. A leverage of 0 returns 0 before the residual is asked for, so a
// missing residual doesn't matter there.
double GZLScoreForGZLM::GetCOOK() const {
    const double h = GetLEVERAGE();
    if (AkMV::IsMissing(h) || h == 1.0)
        return kMiss;
    if (h == 0.0)
        return 0.0;
    const double sp = GetSTDPEARSONRESID();
    if (AkMV::IsMissing(sp))
        return kMiss;
    if (sp == 0.0 || fNonRedundants <= 0)
        return sp == 0.0 ? 0.0 : kMiss;
    return sp * sp * h / (1.0 - h) / static_cast<double>(fNonRedundants);
}

// Probability of the predicted category. For a flag target the cut at 0.5 matches
// GetCATPREDBinomial, so mu = 0.3 gives 0.7.
double GZLScoreForGZLM::GetConf1() const {
    if (IsFlagTarget()) {
        const double mu = GetMEANPRED();
        if (AkMV::IsMissing(mu))
            return kMiss;
        return mu >= 0.5 ? mu : 1.0 - mu;
    }
    const std::vector<double>* probs = nullptr;
    double category = kMiss;
    if (fDistType == AkConst::DIST_NOMINAL_MULTINOMIAL) {
        probs = &GetMEANPREDNOMINAL();
        category = GetCATPREDNominal();
    } else if (fDistType == AkConst::DIST_ORDINAL_MULTINOMIAL) {
        // The category has to be requested first, since that call fills fvCategoryProbs. If it
        // fails, the missing category stops the method before the probabilities are read.
        category = GetCATPREDMultinomial();
        probs = &fvCategoryProbs;
    } else {
        return kMiss;
    }
    if (static_cast<int>(probs->size()) != fNCategories || AkMV::IsMissing(category) || category < 0.0 ||
        category >= fNCategories)
        return kMiss;
    for (double p : *probs)
        if (AkMV::IsMissing(p))
            return kMiss;
    return (*probs)[static_cast<std::size_t>(category)];
}

// Gap between the two largest probabilities. For two categories that is |mu - (1 - mu)|, so mu =
// 0.3 gives 0.4; for 0.2, 0.5 and 0.3 it is 0.2.
double GZLScoreForGZLM::GetConf2() const {
    if (IsFlagTarget()) {
        const double mu = GetMEANPRED();
        return AkMV::IsMissing(mu) ? kMiss : std::fabs(1.0 - 2.0 * mu);
    }
    const std::vector<double>* probs = nullptr;
    if (fDistType == AkConst::DIST_NOMINAL_MULTINOMIAL) {
        probs = &GetMEANPREDNOMINAL();
    } else if (fDistType == AkConst::DIST_ORDINAL_MULTINOMIAL) {
        // With kCATPRED marked, fvCategoryProbs already holds this record's values; otherwise they
        // are filled here, as the vector may still hold those of an earlier record.
        if (!IsComputed(kCATPRED) && !FillOrdinalCategoryProbs())
            return kMiss;
        probs = &fvCategoryProbs;
    } else {
        return kMiss;
    }
    if (static_cast<int>(probs->size()) != fNCategories)
        return kMiss;
    for (double p : *probs)
        if (AkMV::IsMissing(p))
            return kMiss;
    double first = 0.0, second = 0.0;
    ReVero_820::AkMathFun::FindTwoLargest(*probs, first, second);
    return first - second;
}

// Probability of the category named by trueIndex, where mu belongs to index 1. An index other than
// 0 or 1 gives missing.
double GZLScoreForGZLM::GetRawPropensity(int trueIndex) const {
    if (!IsFlagTarget())
        return kMiss;
    const double mu = GetMEANPRED();
    if (AkMV::IsMissing(mu))
        return kMiss;
    if (trueIndex == 1)
        return mu;
    if (trueIndex == 0)
        return 1.0 - mu;
    return kMiss;
}

} // namespace GZLM_NAMESPACE_800

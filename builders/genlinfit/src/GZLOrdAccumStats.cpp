/*
 * Accumulates per-row statistics for a cumulative-link ordinal model, where P(Y <= k) is the
 * inverse link of threshold k minus a linear predictor d. The base class turns a design row into a
 * sparse vector, d into cumulative probabilities, and their differences into category
 * probabilities. Three subclasses feed these to outside accumulators: one for the gradient and
 * Hessian during iteration, one for deviance and Pearson, one for the likelihood and robust
 * covariance. Parameter vectors hold the K - 1 thresholds first and the regression coefficients
 * after them, so fOffsetOfIndex is both the threshold count and the first coefficient's index.
 * Scratch vectors are members reused from row to row, so one object must not process two rows at
 * once.
 */
#include "genlinfit/GZLOrdAccumStats.h"

#include "GZLDisplayPart.h"
#include "genlinfit/GZLGradientVector.h"
#include "genlinfit/GZLHessianMatrix.h"
#include "genlinfit/IGZLDevianceFunc.h"
#include "genlinfit/IGZLLogLikeFunc.h"
#include "genlinfit/IGZLPearsonFunc.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkLinkFunc;

// The settings object is held by address and must outlive this one. With 4 categories and
// paramSize 6, thresholds take indices 0 to 2, coefficients 3 to 5, and r is 3. Clamping at zero
// keeps a negative difference from becoming a huge size_t.
GZLOrdAccumStatsBase::GZLOrdAccumStatsBase(const GZLSettings& settings, IAkLinkFunc* link, int paramSize)
    : fpSettings(&settings), fpLink(link), fNCategories(settings.GetDependentSize()),
      fOffsetOfIndex(settings.GetDependentSize() - 1), fParamSize(paramSize) {
    const std::size_t r = static_cast<std::size_t>(std::max(0, paramSize - fOffsetOfIndex));
    fvPositions.reserve(r);
    fvValues.reserve(r);
    const std::size_t k = static_cast<std::size_t>(std::max(0, fNCategories));
    fvProbs.assign(k, 0.0);
    fvDerivs.assign(k, 0.0);
}

GZLOrdAccumStatsBase::~GZLOrdAccumStatsBase() = default;

// Collects the nonzero effects of a row. Positions are relative to the coefficient block, while
// kept is indexed over the whole parameter vector, hence the offset in the IsIn test. A null kept
// accepts every parameter.
GZLSparseVector GZLOrdAccumStatsBase::Gather(const GZLDesignMatrixRow& row, const AkBitSet* kept) const {
    fvPositions.clear();
    fvValues.clear();
    const int r = std::min<int>(fParamSize - fOffsetOfIndex, static_cast<int>(row.effectValues.size()));
    for (int i = 0; i < r; ++i) {
        const double v = row.effectValues[static_cast<std::size_t>(i)];
        if (v != 0.0 && (kept == nullptr || kept->IsIn(fOffsetOfIndex + i))) {
            fvPositions.push_back(i);
            fvValues.push_back(v);
        }
    }
    return GZLSparseVector(fvPositions, fvValues);
}

// Returns the zero-based category, truncating fractions, so 1.7 gives 1. The negated comparisons
// also catch NaN. For -2, both ComputeCumProb(c - 1) and ComputeCumProb(c) are missing, which
// makes callers reject the row; -1 would instead read as the valid lower bound 0.
int GZLOrdAccumStatsBase::Category(const GZLDesignMatrixRow& row) const {
    const double y = row.dependent;
    if (!(y >= 0.0) || !(y < static_cast<double>(fNCategories)))
        return -2;
    return static_cast<int>(y);
}

// The fixed ends, 0 at k = -1 and 1 at k = K - 1, let the probability of any category c be written
// as cum(c) - cum(c - 1), with no special case for the first or last. Only 0 to K - 2 have a
// threshold in beta; other indices give missing.
double GZLOrdAccumStatsBase::ComputeCumProb(int k, double d, const std::vector<double>& beta) const {
    if (k == -1)
        return 0.0;
    if (k == fNCategories - 1)
        return 1.0;
    if (k < 0 || k > fNCategories - 2)
        return AkMV::Missing();
    return fpLink->GetInverseValue(beta[static_cast<std::size_t>(k)] - d, nullptr);
}

bool GZLOrdAccumStatsBase::ComputeProbabilities(const GZLSparseVector& x, std::vector<double>& probs,
                                                const std::vector<double>& beta, double& minProb,
                                                const double& offset) const {
    const int k = fNCategories;
    if (static_cast<int>(probs.size()) < k)
        probs.resize(static_cast<std::size_t>(k));
    // The offset is subtracted from d, and d is subtracted from the threshold, so a larger offset
    // raises every cumulative probability under an increasing link.
    const double d = x.InnerProductWithPart(beta, fOffsetOfIndex) - offset;
    double previous = ComputeCumProb(0, d, beta);
    if (AkMV::IsMissing(previous))
        previous = 0.0;
    probs[0] = previous;
    minProb = previous;
    for (int j = 1; j < k; ++j) {
        double gamma = ComputeCumProb(j, d, beta);
        // A missing cumulative value repeats the one before it, which gives that category
        // probability zero. For K = 3 with cumulative values 0.2, 0.7 and 1, probs become 0.2, 0.5
        // and 0.3, and minProb is 0.2.
        if (AkMV::IsMissing(gamma))
            gamma = previous;
        const double p = gamma - previous;
        probs[static_cast<std::size_t>(j)] = p > 0.0 ? p : 0.0;
        minProb = std::min(minProb, probs[static_cast<std::size_t>(j)]);
        previous = gamma;
    }
    return true;
}

void GZLOrdAccumStatsBase::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLOrdAccumStatsBase display start");
    DisplayI("fNCategories", fNCategories);
    DisplayI("fOffsetOfIndex", fOffsetOfIndex);
    DisplayI("fParamSize", fParamSize);
    DisplayText(1L, "GZLOrdAccumStatsBase display end");
}

// ---- iteration pass

GZLOrdAccumStats::GZLOrdAccumStats(const GZLSettings& settings, IAkLinkFunc* link, IGZLLogLikeFunc* logLike,
                                   GZLGradientVector* gradient, GZLHessianMatrix* hessian, int paramSize)
    : GZLOrdAccumStatsBase(settings, link, paramSize), fpLogLikeFunc(logLike), fpGradientFunc(gradient),
      fpHessianFunc(hessian) {}

// Adds one row to the kernel, gradient and Hessian, using only the parameters in kept. A false
// result can come after the kernel or gradient call has already run, and nothing here undoes those
// calls.
bool GZLOrdAccumStats::UpdateForRow(const GZLDesignMatrixRow& row, const std::vector<double>& beta, bool expected,
                                    const AkBitSet& kept, double& minObs, double& maxObs, double& minProb) {
    const int m = fOffsetOfIndex;
    const GZLSparseVector x = Gather(row, &kept);
    const int c = Category(row);
    const double o = row.offset;
    const double d = x.InnerProductWithPart(beta, m) - o;
    const double lo = ComputeCumProb(c - 1, d, beta);
    const double hi = ComputeCumProb(c, d, beta);
    const double pi = hi - lo;
    // Stays 0 when the row stops before its category probabilities are computed, so such a row
    // caps minProb at 0.
    double smallest = 0.0;
    bool answer = false;
    if (!AkMV::IsMissing(lo) && !AkMV::IsMissing(hi)) {
        const double f = row.frequencyWeight;
        const double w = row.omegaWeight;
        const double miss = AkMV::Missing();
        const double kernel = fpLogLikeFunc->IncrKernel(static_cast<double>(c), pi, f, w, miss, miss);
        // The link derivatives are evaluated at the cumulative probabilities, not at the linear
        // predictor.
        const double dlo = fpLink->Get1stDerivativeValue(lo, nullptr);
        const double dhi = fpLink->Get1stDerivativeValue(hi, nullptr);
        const double elo = fpLink->Get2ndDerivativeValue(lo, nullptr);
        const double ehi = fpLink->Get2ndDerivativeValue(hi, nullptr);
        if (!AkMV::IsMissing(kernel) && !AkMV::IsMissing(dlo) && !AkMV::IsMissing(dhi) && !AkMV::IsMissing(elo) &&
            !AkMV::IsMissing(ehi)) {
            answer = fpGradientFunc->IncrementNRMultinomial(x, m, c, pi, dlo, dhi, f, w);
            if (answer) {
                if (expected) {
                    // The expected Hessian sums over all categories and so needs every probability
                    // and derivative, whereas the observed form needs just the two bounds of
                    // category c. Passing d keeps the kept filter in force, since row itself still
                    // holds the unfiltered effects.
                    ComputeProbsAndDerivs(row, beta, fvProbs, fvDerivs, d, smallest);
                    answer = fpHessianFunc->IncrementNRMultinF(x, m, fNCategories, fvProbs, fvDerivs, f, w);
                } else {
                    answer = fpHessianFunc->IncrementNRMultinN(x, m, c, pi, dlo, dhi, elo, ehi, f, w);
                    // The observed Hessian does not use these probabilities; they are computed
                    // here for the row's smallest one.
                    ComputeProbabilities(x, fvProbs, beta, smallest, o);
                }
            }
        }
    }
    minObs = std::min(minObs, pi);
    maxObs = std::max(maxObs, pi);
    minProb = std::min(minProb, smallest);
    return answer;
}

// Follows the same differencing as ComputeProbabilities, but takes d ready-made and also records
// the link derivative at each cumulative probability.
void GZLOrdAccumStats::ComputeProbsAndDerivs(const GZLDesignMatrixRow&, const std::vector<double>& beta,
                                             std::vector<double>& probs, std::vector<double>& derivs, double d,
                                             double& minProb) const {
    const int k = fNCategories;
    if (static_cast<int>(probs.size()) < k)
        probs.resize(static_cast<std::size_t>(k));
    if (static_cast<int>(derivs.size()) < k)
        derivs.resize(static_cast<std::size_t>(k));
    double previous = ComputeCumProb(0, d, beta);
    derivs[0] = fpLink->Get1stDerivativeValue(previous, nullptr);
    probs[0] = previous;
    minProb = previous;
    for (int j = 1; j < k; ++j) {
        double gamma = ComputeCumProb(j, d, beta);
        // The density is taken before a missing value is replaced, so derivs[K - 1] = g'(1).
        derivs[static_cast<std::size_t>(j)] = fpLink->Get1stDerivativeValue(gamma, nullptr);
        if (AkMV::IsMissing(gamma))
            gamma = previous;
        const double p = gamma - previous;
        probs[static_cast<std::size_t>(j)] = p > 0.0 ? p : 0.0;
        minProb = std::min(minProb, probs[static_cast<std::size_t>(j)]);
        previous = gamma;
    }
}

void GZLOrdAccumStats::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLOrdAccumStats display start");
    GZLOrdAccumStatsBase::Display();
    DisplayPart("fpLogLikeFunc", fpLogLikeFunc);
    DisplayPart("fpGradientFunc", fpGradientFunc);
    DisplayPart("fpHessianFunc", fpHessianFunc);
    DisplayText(1L, "GZLOrdAccumStats display end");
}

// ---- post-estimation pass

GZLOrdAccumStatsPost::GZLOrdAccumStatsPost(const GZLSettings& settings, IAkLinkFunc* link, IGZLDevianceFunc* deviance,
                                           IGZLPearsonFunc* pearson, int paramSize, IGZLLogLikeFunc* logLike)
    : GZLOrdAccumStatsBase(settings, link, paramSize), fpPearsonFunc(pearson), fpDevianceFunc(deviance),
      fpLogLikeFunc(logLike), fpMultinomial(dynamic_cast<GZLLogLikeMultinomial*>(logLike)) {}

// Works on the row's category counts and trials rather than a single response, with no parameter
// filter. All three accumulators are called before any result is tested, so a missing deviance
// does not keep the others from seeing the row. If the log-likelihood object is not a
// GZLLogLikeMultinomial, the cast in the constructor leaves fpMultinomial null and the result is
// false.
bool GZLOrdAccumStatsPost::UpdateForRow(const GZLDesignMatrixRow& row, const std::vector<double>& beta) {
    std::fill(fvProbs.begin(), fvProbs.end(), 0.0);
    double minProb = 0.0;
    ComputeProbabilities(Gather(row, nullptr), fvProbs, beta, minProb, row.offset);
    const double n = row.trials;
    const double dev = fpDevianceFunc->ComputeForOrdinal(row.categoryCounts, fvProbs, n);
    const double pear = fpPearsonFunc->ComputeForOrdinal(row.categoryCounts, fvProbs, n);
    const double cst =
        fpMultinomial != nullptr ? fpMultinomial->IncrNonKernelPart(row.categoryCounts, n) : AkMV::Missing();
    return !AkMV::IsMissing(dev) && !AkMV::IsMissing(pear) && !AkMV::IsMissing(cst);
}

void GZLOrdAccumStatsPost::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLOrdAccumStatsPost display start");
    GZLOrdAccumStatsBase::Display();
    DisplayPart("Deviance function", fpDevianceFunc);
    DisplayPart("Pearson function", fpPearsonFunc);
    DisplayPart("Log-likelihood function", fpLogLikeFunc);
    DisplayText(1L, "GZLOrdAccumStatsPost display end");
}

// ---- second post-estimation pass

GZLOrdAccumStatsPostSec::GZLOrdAccumStatsPostSec(const GZLSettings& settings, IAkLinkFunc* link,
                                                 IGZLLogLikeFunc* logLike, int paramSize)
    : GZLOrdAccumStatsBase(settings, link, paramSize), fpLogLikeFunc(logLike),
      fvScore(static_cast<std::size_t>(std::max(0, paramSize)), 0.0) {}

// The result and the counters are separate signals. Missing cumulative probabilities return false
// and touch neither counter. A missing kernel is counted but processing goes on. Missing
// derivatives count as a robust failure even when robust covariance was not requested, while a
// failed robust update is counted and still returns true.
bool GZLOrdAccumStatsPostSec::UpdateForRow(double phi, const GZLDesignMatrixRow& row, const std::vector<double>& beta,
                                           int& likelihoodFailures, int& robustFailures, AkSymMatrix& robust) {
    const int m = fOffsetOfIndex;
    const GZLSparseVector x = Gather(row, nullptr);
    const int c = Category(row);
    const double d = x.InnerProductWithPart(beta, m) - row.offset;
    const double lo = ComputeCumProb(c - 1, d, beta);
    const double hi = ComputeCumProb(c, d, beta);
    if (AkMV::IsMissing(lo) || AkMV::IsMissing(hi))
        return false;
    const double pi = hi - lo;
    const double f = row.frequencyWeight;
    const double w = row.omegaWeight;
    const double miss = AkMV::Missing();
    if (AkMV::IsMissing(fpLogLikeFunc->IncrKernel(static_cast<double>(c), pi, f, w, miss, miss)))
        ++likelihoodFailures;
    const double dlo = fpLink->Get1stDerivativeValue(lo, nullptr);
    const double dhi = fpLink->Get1stDerivativeValue(hi, nullptr);
    if (AkMV::IsMissing(dlo) || AkMV::IsMissing(dhi)) {
        ++robustFailures;
        return false;
    }
    if (fpSettings->GetCovbType() != AkConst::COVB_ROBUST)
        return true;
    if (!ComputePartRobCov(phi, x, m, static_cast<double>(c), pi, dlo, dhi, robust, f, w))
        ++robustFailures;
    return true;
}

// Builds the row's score vector and adds it to robust with weight f. A nonpositive pi is refused
// because every entry divides by it; phi must be nonzero for the same reason.
bool GZLOrdAccumStatsPostSec::ComputePartRobCov(double phi, const GZLSparseVector& x, int m, double c, double pi,
                                                double dlo, double dhi, AkSymMatrix& robust, double f, double w) {
    if (pi <= 0.0)
        return false;
    // The vector is reused, and at most two threshold entries are written per row, so old ones
    // must be cleared first.
    std::fill(fvScore.begin(), fvScore.end(), 0.0);
    const double a = w / phi;
    const int cat = static_cast<int>(c);
    // Category 0 has no lower threshold and the last has no upper one. With K = 3, c = 1, pi =
    // 0.5, dlo = 0.2, dhi = 0.25 and a = 1, the threshold entries are -0.4 and 0.5, and the
    // coefficients get -0.1 times x, negative because d is subtracted from the thresholds.
    if (cat > 0)
        fvScore[static_cast<std::size_t>(cat - 1)] = -(dlo / pi) * a;
    if (cat < fNCategories - 1)
        fvScore[static_cast<std::size_t>(cat)] = (dhi / pi) * a;
    x.IncrementPart(fvScore, m, -((dhi - dlo) * a / pi));
    return robust.UpdateXXPosNegW(fvScore, f);
}

void GZLOrdAccumStatsPostSec::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLOrdAccumStatsPostSec display start");
    GZLOrdAccumStatsBase::Display();
    DisplayPart("fpLogLikeFunc", fpLogLikeFunc);
    DisplayText(1L, "GZLOrdAccumStatsPostSec display end");
}

} // namespace GZLM_NAMESPACE_800

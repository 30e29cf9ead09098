/*
 * Linearizes one record at a time, giving the pseudo-response nu that a weighted linear mixed
 * model can fit. Single-response distributions go through ComputeNuW; multinomial ones use
 * ComputeEta for each equation, then ComputePiNu (nominal) or ComputeNuPiLambdaDeriv (ordinal).
 * While fOuterIter is 0 the mean comes from the observed response; after IncrementJ it comes from
 * the current beta and, under PQL, gamma. The multinomial methods are const but share scratch
 * members such as fvResidual and fvCorrection, so concurrent calls on one adapter would overwrite
 * each other's values.
 */
#include "glmmfit/estimation/GLMMYWAdapter.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

namespace {

// Diagonal entries of the category covariance below this fraction of the largest are raised to
// it, and pivots of its Cholesky inverse not above this fraction of their entry are redundant.
constexpr double kCatCovTolerance = 1e-12;

// An error for a call that cannot be computed, whereas the next two helpers build warnings about a
// single record whose values do not suit the model.
AkStatus BadRequest() { return ReVero_820::AkLsqStatus::Error(ReVero_820::AkLsqStatus::kBadRequest); }
AkStatus LinkRejected() { return GLMMStatus::Warning(GLMMStatus::kRecordInvalidForLink); }
AkStatus VarianceRejected() { return GLMMStatus::Warning(GLMMStatus::kRecordInvalidForDistribution); }

// Distributions whose variance function defines the valid range of the mean: a record outside it
// is invalid for the distribution rather than for the link.
bool VarianceDecidesRange(AkConst::DistType dist) {
    return dist == AkConst::DIST_GAMMA || dist == AkConst::DIST_INVERSE_GAUSSIAN ||
           dist == AkConst::DIST_NEGATIVE_BINOMIAL || dist == AkConst::DIST_POISSON;
}

std::size_t U(int i) { return static_cast<std::size_t>(i); }

} // namespace

// Settings, design, beta and gamma are kept as addresses, not copies: they must outlive the
// adapter, and new estimates written into the same vectors are seen by the next call. A missing
// offset constant counts as 0. Unusable settings do not throw; they leave an error in fStatus, to
// be read through GetStatus.
GLMMYWAdapter::GLMMYWAdapter(const GLMMSettings& settings, const GLMMCovar_800::GLMMDesignMatrix& design,
                             const std::vector<double>& beta, const std::vector<double>& gamma,
                             AkCommon_820::AkWarnings& warnings, bool flag)
    : fpSettings(&settings),
      fbUsePQL(settings.GetLinearApprType() == GLMMConst_800::LINEAR_PQL),
      fbIsBinomial(settings.GetDistType() == AkConst::DIST_BINOMIAL),
      fbIsNominal(settings.GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL),
      fbIsOrdinal(settings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL),
      fOuterIter(0),
      fDependentVar(settings.GetDependent()),
      fRegrWeightVar(settings.GetRegrWeightVar()),
      fDependentType(static_cast<int>(settings.GetDependentType())),
      fNCategories(settings.GetDependentSize()),
      fOffsetVar(settings.GetOffset()),
      fOffsetValue(AkMV::IsMissing(settings.GetOffsetValue()) ? 0.0 : settings.GetOffsetValue()),
      fTrialsVar(settings.GetTrials()),
      fTrialsValue(settings.GetTrialsValue()),
      fpDesignMatrix(&design),
      fNFixedEntries(settings.GetNModelEffects() + (settings.GetInterceptUse() ? 1 : 0)),
      fNFixedParams(design.GetNFixedParameters()),
      fNRandomEntries(design.GetNRandomEffects()),
      fNRandParamsInSS(design.GetNRandParamsInSS()),
      fpBeta(&beta),
      fpGamma(&gamma),
      fpLinkFunc(ReVero_820::CreateLinkFunction(settings.GetLinkType(), settings.GetLinkParam())),
      fpVarianceFunc(GZLM_NAMESPACE_800::CreateVarianceFunction(settings.GetDistType(), settings.GetDistParam())),
      frWarnings(warnings),
      fbFlag(flag) {
    // The last category is the reference and has no equation of its own, so 4 categories give 3
    // equations. The max keeps the size from going negative when there are no categories.
    const int nEquations = std::max(fNCategories - 1, 0);
    if (fbIsNominal) {
        fpCatCovMatrix = std::make_unique<ReVero_820::AkSymMatrix>(nEquations, true);
        fpCatCovInverse = std::make_unique<ReVero_820::AkSymMatrix>(nEquations, true);
    } else if (fbIsOrdinal) {
        fpOrdinalTransform = std::make_unique<ReVero_820::AkRectMatrix>(nEquations, nEquations, true);
    }
    if (fbIsNominal || fbIsOrdinal) {
        fvResidual.assign(U(nEquations), 0.0);
        fvCheckedDiagonal.assign(U(nEquations), 0.0);
        fvCorrection.assign(U(nEquations), 0.0);
    }
    // Every form but the nominal one evaluates the link; the single-response forms also need the
    // variance. Without them no record can be linearized.
    const bool needsLink = !fbIsNominal;
    const bool needsVariance = !fbIsNominal && !fbIsOrdinal;
    if (fDependentVar < 0 || (needsLink && !fpLinkFunc) || (needsVariance && !fpVarianceFunc))
        fStatus = BadRequest();
}

GLMMYWAdapter::~GLMMYWAdapter() = default;

// The first call moves the adapter from starting values to the fitted linear predictor; later
// calls only raise the count, since the code tests just for zero or above.
void GLMMYWAdapter::IncrementJ() { ++fOuterIter; }

// Sums x'beta and, under PQL, z'gamma from a sparse row whose fixed entries come first and random
// entries after them. The offset is not included. On false, eta keeps its old value, because it is
// assigned only after every entry has passed its range check.
bool GLMMYWAdapter::LinearPredictor(const std::vector<int>& indices, const std::vector<double>& values,
                                    const std::vector<int>& superSubjectValues, double& eta) const {
    const std::size_t nFixed = U(fNFixedEntries);
    const std::size_t nUsed = nFixed + (fbUsePQL ? U(fNRandomEntries) : 0);
    if (indices.size() != values.size() || indices.size() < nUsed)
        return false;
    const std::vector<double>& beta = *fpBeta;
    double sum = 0.0;
    for (std::size_t j = 0; j < nFixed; ++j) {
        const double x = values[j];
        // An entry of value 0 contributes nothing, whatever column it names.
        if (x == 0.0)
            continue;
        const int index = indices[j];
        if (index < 0 || U(index) >= beta.size())
            return false;
        sum += beta[U(index)] * x;
    }
    if (fbUsePQL && fNRandomEntries > 0) {
        // Each super-subject owns a block of fNRandParamsInSS consecutive entries in gamma; a
        // negative index means the values match no known block.
        const int s = fpDesignMatrix->GetFactorTables()->GetSSIndex(superSubjectValues);
        if (s < 0)
            return false;
        const std::vector<double>& gamma = *fpGamma;
        // Random column indices continue after the fixed ones, so the fixed count is taken off.
        // With s = 2, 3 parameters per block and 5 fixed parameters, base is 1, and index 6
        // reaches gamma[7], the second entry of the third block. The product is formed in long
        // long so that it cannot overflow int.
        const long long base = static_cast<long long>(s) * fNRandParamsInSS - fNFixedParams;
        for (std::size_t j = nFixed; j < nUsed; ++j) {
            // The sign is tested before the cast to unsigned, which would turn a negative position
            // into a huge one.
            const long long k = base + indices[j];
            if (k < 0 || static_cast<unsigned long long>(k) >= gamma.size())
                return false;
            sum += gamma[static_cast<std::size_t>(k)] * values[j];
        }
    }
    eta = sum;
    return true;
}

// Computes nu = g(mu) + (y - mu) g'(mu) - offset and w = weight / (V(mu) g'(mu)^2), where g is the
// link and V the variance function. Both outputs may already be written when a record is rejected,
// so they hold a result only if the returned status is the plain one.
AkStatus GLMMYWAdapter::ComputeNuW(const std::vector<int>& indices, const std::vector<double>& values,
                                   const std::vector<int>& superSubjectValues, const double* record, double& nu,
                                   double& w) const {
    if (!fpLinkFunc || !fpVarianceFunc || record == nullptr || fDependentVar < 0)
        return BadRequest();
    if (indices.size() != values.size() || indices.size() <= U(fNFixedEntries))
        return BadRequest();

    double y = TargetValue(record);
    const double o = OffsetValue(record);
    if (fbIsBinomial && fDependentType == AkConst::DEPENDENT_SINGLE)
        y = fpSettings->CheckDepCategory(y);

    // The number of trials of a binomial record: the trials field, the constant, or 1.
    double trials = 1.0;
    if (fbIsBinomial && fDependentType == AkConst::DEPENDENT_EVENTS_TRIALS) {
        if (fTrialsVar < 0)
            return BadRequest();
        trials = record[fTrialsVar];
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // counts.
        if (AkMV::IsMissing(trials) || !(trials > 0.0))
            return BadRequest();
    } else if (fbIsBinomial && fDependentType == AkConst::DEPENDENT_EVENTS_CONST_TRIALS) {
        trials = fTrialsValue;
        if (AkMV::IsMissing(trials) || !(trials > 0.0))
            return BadRequest();
    }

    // Shared by the link calls below and tested after each one, before the next call can overwrite
    // it.
    int code = 0;
    double mu;
    if (fOuterIter > 0) {
        double eta = 0.0;
        if (!LinearPredictor(indices, values, superSubjectValues, eta))
            return BadRequest();
        // The offset is part of the single-response linear predictor.
        mu = fpLinkFunc->GetInverseValue(eta + o, &code);
        if (code != 0)
            return LinkRejected();
    } else if (fbIsBinomial) {
        // Here y is still a count of events. The added half keeps the starting proportion strictly
        // between 0 and 1, where links such as the logit are finite: with 9 trials, 0 events give
        // 0.05 and 9 events give 0.95.
        mu = (y + 0.5) / (trials + 1.0);
    } else {
        // Starting at the observation makes y - mu zero, so the first nu is just the link of y
        // less the offset.
        mu = y;
    }

    const double derivative = fpLinkFunc->Get1stDerivativeValue(mu, &code);
    if (code != 0)
        return LinkRejected();
    const double linkValue = fpLinkFunc->Compute(mu, &code);
    if (code != 0)
        return LinkRejected();

    // A negative index means that no weight variable was set, and the record then counts with
    // weight 1.
    w = fRegrWeightVar >= 0 ? record[fRegrWeightVar] : 1.0;
    if (fbIsBinomial && fDependentType != AkConst::DEPENDENT_SINGLE) {
        // Events over trials: the proportion is the response, the trials weigh it.
        w *= trials;
        // This division has to wait until the starting mean has used the count; from here on y is
        // a proportion, on the same scale as mu.
        y /= trials;
    }

    // First-order expansion of the link around mu. For a log link with mu = 2, y = 3 and no
    // offset, it gives 0.693 + 1 * 0.5 = 1.193. Subtracting the offset leaves a response for the
    // fixed and random effects alone.
    nu = linkValue + (y - mu) * derivative - o;

    // A missing, zero or negative variance cannot serve as a divisor. The distribution decides
    // which warning reports it: the ones listed in VarianceDecidesRange blame the distribution,
    // the others fall through to the link warning at the end.
    const double variance = fpVarianceFunc->Compute(mu);
    const bool usableVariance = !AkMV::IsMissing(variance) && variance > 0.0;
    if (!usableVariance && VarianceDecidesRange(fpSettings->GetDistType()))
        return VarianceRejected();
    if (usableVariance && derivative != 0.0) {
        // With variance 0.25 and derivative 4, a weight of 1 becomes 1 / (0.25 * 16) = 0.25.
        w = w / (variance * derivative * derivative);
        return AkStatus();
    }
    return LinkRejected();
}

// Computes the linear predictor of one multinomial equation. The category takes part only in the
// range check; the columns used are those named by indices, so the caller must pass the row that
// belongs to that equation.
AkStatus GLMMYWAdapter::ComputeEta(const double* record, const std::vector<int>& indices,
                                   const std::vector<double>& values, const std::vector<int>& superSubjectValues,
                                   int category, double& eta) const {
    (void)record;
    // The eta argument is left as it is here, which does no harm because the multinomial methods
    // read only the size of their eta vector while fOuterIter is 0.
    if (fOuterIter == 0)
        return AkStatus();
    if (indices.size() != values.size() || category < 0 || category >= fNCategories - 1)
        return BadRequest();
    double value = 0.0;
    if (!LinearPredictor(indices, values, superSubjectValues, value))
        return BadRequest();
    eta = value;
    return AkStatus();
}

// Averages the observed indicator with the uniform probability 1/c. With 4 categories the observed
// one gets 0.625 and each other 0.125, which add up to 1. No probability is 0, so logarithms and
// ratios stay finite. The reference category is not stored: when y matches no entry of pi, the
// remainder left for it is 0.625.
void GLMMYWAdapter::StartingProbabilities(double y, std::vector<double>& pi) const {
    const double c = static_cast<double>(fNCategories);
    const double observed = (1.0 / c + 1.0) / 2.0;
    const double other = 1.0 / (2.0 * c);
    for (std::size_t i = 0; i < pi.size(); ++i)
        pi[i] = y == static_cast<double>(i) ? observed : other;
}

// Stores the category indicator minus its probability in fvResidual, which the constructor sized
// to the number of equations. A record in the reference category matches no entry and gets -pi
// throughout.
void GLMMYWAdapter::FillResidual(double y, const std::vector<double>& pi) const {
    for (std::size_t i = 0; i < pi.size(); ++i)
        fvResidual[i] = (y == static_cast<double>(i) ? 1.0 : 0.0) - pi[i];
}

// Forms nu as the generalized logits less the offset, plus the inverse of A times the residual, A
// being the covariance of the indicators. It needs the two matrices that the constructor creates
// only for the nominal distribution, and one element per equation in eta, pi and nu.
AkStatus GLMMYWAdapter::ComputePiNu(const double* record, const std::vector<double>& eta, std::vector<double>& pi,
                                    std::vector<double>& nu) const {
    const std::size_t nEquations = U(std::max(fNCategories - 1, 0));
    if (!fpCatCovMatrix || !fpCatCovInverse || record == nullptr || fDependentVar < 0 ||
        eta.size() != nEquations || pi.size() != nEquations || nu.size() != nEquations)
        return BadRequest();
    std::fill(pi.begin(), pi.end(), 0.0);
    std::fill(nu.begin(), nu.end(), 0.0);
    const double y = TargetValue(record);
    const double o = OffsetValue(record);

    if (fOuterIter > 0) {
        // Scaled by e^-c, c = max(0, eta_i), so that no exponential overflows; the reference
        // category's term e^(0 - c) is the first one of the denominator.
        double c = 0.0;
        for (double e : eta)
            c = std::max(c, e);
        // With eta 1000 and 0, c is 1000 and the terms are 1, e^-1000 and e^-1000, so the first
        // probability comes out as 1 instead of infinity over infinity.
        double denominator = std::exp(-c);
        for (std::size_t i = 0; i < nEquations; ++i) {
            pi[i] = std::exp(eta[i] - c);
            denominator += pi[i];
        }
        // A separate loop, since the denominator is complete only after every term has been added.
        for (std::size_t i = 0; i < nEquations; ++i) {
            pi[i] /= denominator;
            nu[i] = eta[i] - o;
        }
    } else {
        StartingProbabilities(y, pi);
        double reference = 1.0;
        for (double p : pi)
            reference -= p;
        // With 4 categories and y = 0, pi[0] is 0.625 and the reference 0.125, so the first logit
        // is log 5, about 1.609.
        for (std::size_t i = 0; i < nEquations; ++i)
            nu[i] = std::log(pi[i] / reference) - o;
    }
    FillResidual(y, pi);

    // A = diag(pi) - pi pi', the covariance of the category indicators.
    ReVero_820::AkSymMatrix& a = *fpCatCovMatrix;
    if (!a.SetToVV(pi))
        return BadRequest();
    // The outer product is negated first and pi is then added on the diagonal, giving pi_i (1 -
    // pi_i) there and -pi_i pi_j elsewhere. For probabilities 0.625 and 0.125, the first diagonal
    // entry is 0.234375 and the off-diagonal one -0.078125.
    a.ChangeSign();
    for (std::size_t i = 0; i < nEquations; ++i) {
        const int k = static_cast<int>(i);
        a.SetElem(k, k, a.GetElem(k, k) + pi[i]);
    }
    // Has to come before the inversion, which takes the checked diagonal as input; a probability
    // close to 0 or 1 makes a diagonal entry almost vanish.
    a.GetNCheckDiagonal(fvCheckedDiagonal, kCatCovTolerance, 0.0);
    if (a.CholInverse(fvCheckedDiagonal, kCatCovTolerance, *fpCatCovInverse) < 0)
        return BadRequest();
    if (!fpCatCovInverse->ComputeSV(fvResidual, fvCorrection))
        return BadRequest();
    for (std::size_t i = 0; i < nEquations; ++i)
        nu[i] += fvCorrection[i];
    return AkStatus();
}

AkStatus GLMMYWAdapter::ComputeNuPiLambdaDeriv(const double* record, const std::vector<double>& eta,
                                               std::vector<double>& derivs, std::vector<double>& pi,
                                               std::vector<double>& nu) const {
    const std::size_t nEquations = U(std::max(fNCategories - 1, 0));
    // The callers size the vectors; a mismatch computes nothing.
    if (eta.size() != nEquations || derivs.size() != nEquations || pi.size() != nEquations ||
        nu.size() != nEquations)
        return AkStatus();
    if (!fpLinkFunc || !fpOrdinalTransform || record == nullptr || fDependentVar < 0)
        return BadRequest();
    std::fill(derivs.begin(), derivs.end(), 0.0);
    std::fill(pi.begin(), pi.end(), 0.0);
    const double y = TargetValue(record);
    const double o = OffsetValue(record);
    const ReVero_820::IAkLinkFunc& link = *fpLinkFunc;

    // fvCorrection holds the cumulative probabilities gamma_i while nu is formed.
    std::vector<double>& cumulative = fvCorrection;
    int code = 0;
    if (fOuterIter > 0) {
        double previous = 0.0;
        for (std::size_t i = 0; i < nEquations; ++i) {
            cumulative[i] = link.GetInverseValue(eta[i], &code);
            if (code != 0)
                return LinkRejected();
            // A category's probability is the step between neighbouring cumulative ones: 0.2, 0.5
            // and 0.9 give 0.2, 0.3 and 0.4, leaving 0.1 for the last category.
            pi[i] = cumulative[i] - previous;
            previous = cumulative[i];
        }
    } else {
        StartingProbabilities(y, pi);
        double sum = 0.0;
        for (std::size_t i = 0; i < nEquations; ++i) {
            sum += pi[i];
            cumulative[i] = sum;
        }
    }
    for (std::size_t i = 0; i < nEquations; ++i) {
        // The derivative is taken at the cumulative probability, not at that of the single
        // category, because the ordinal link acts on cumulative probabilities.
        derivs[i] = link.Get1stDerivativeValue(cumulative[i], &code);
        if (code != 0)
            return LinkRejected();
    }
    FillResidual(y, pi);

    ReVero_820::AkRectMatrix& transform = *fpOrdinalTransform;
    for (std::size_t i = 0; i < nEquations; ++i) {
        const int k = static_cast<int>(i);
        const double inverse = 1.0 / derivs[i];
        for (int l = 0; l <= k; ++l)
            transform.SetElem(k, l, inverse);
    }
    if (!transform.ComputeRV(fvResidual, nu))
        return AkStatus(ReVero_820::AkLsqStatus::kBadRequest, true);
    for (std::size_t i = 0; i < nEquations; ++i) {
        // Reads the cumulative probabilities once more, so nothing between their computation and
        // this loop may reuse fvCorrection as scratch space.
        const double linkValue = link.Compute(cumulative[i], &code);
        if (code != 0)
            return LinkRejected();
        nu[i] += linkValue - o;
    }
    return AkStatus();
}

// Reports only what the constructor found; the compute methods return their own status and leave
// this one alone.
AkStatus GLMMYWAdapter::GetStatus() const { return fStatus; }

void GLMMYWAdapter::Display() const {
    using namespace AkDisplay_820;
    DisplayText(2L, "GLMMYWAdapter display start");
    DisplayB("Using Gamma?", fbUsePQL);
    DisplayB("Binomial distribution?", fbIsBinomial);
    DisplayI("Index j", fOuterIter);
    DisplayI("Dependent Index", fDependentVar);
    DisplayI("Scale Weight Index", fRegrWeightVar);
    DisplayDV("Beta", *fpBeta, false);
    DisplayDV("Gamma", *fpGamma, false);
    DisplayText(1L, "GLMMYWAdapter display end");
}

} // namespace AkGLMM_800

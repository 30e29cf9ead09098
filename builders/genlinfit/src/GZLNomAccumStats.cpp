#include "genlinfit/GZLNomAccumStats.h"

#include "GZLDisplayPart.h"
#include "genlinfit/IGZLDevianceFunc.h"
#include "genlinfit/IGZLLogLikeFunc.h"
#include "genlinfit/IGZLPearsonFunc.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

#include <cfloat>
#include <cmath>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;
using ReVero_820::AkPower;
using ReVero_820::AkSymMatrix;

GZLNomAccumStatsBase::GZLNomAccumStatsBase(int q, int k) : fNBasicParams(q), fNCategories(k) {
    fvPositions.reserve(static_cast<std::size_t>(q > 0 ? q : 0));
    fvValues.reserve(static_cast<std::size_t>(q > 0 ? q : 0));
    fvProbs.assign(static_cast<std::size_t>(k > 0 ? k : 0), 0.0);
    fvRowProbs.assign(static_cast<std::size_t>(k > 0 ? k : 0), 0.0);
}

GZLNomAccumStatsBase::~GZLNomAccumStatsBase() = default;

GZLSparseVector GZLNomAccumStatsBase::Gather(const GZLDesignMatrixRow& row, const AkBitSet* kept) const {
    fvPositions.clear();
    fvValues.clear();
    const int count = std::min<int>(fNBasicParams, static_cast<int>(row.effectValues.size()));
    for (int i = 0; i < count; ++i) {
        const double v = row.effectValues[static_cast<std::size_t>(i)];
        if (v != 0.0 && (kept == nullptr || kept->IsIn(i))) {
            fvPositions.push_back(i);
            fvValues.push_back(v);
        }
    }
    return GZLSparseVector(fvPositions, fvValues);
}

int GZLNomAccumStatsBase::Category(const GZLDesignMatrixRow& row) const {
    const double y = row.dependent;
    if (!(y >= 0.0) || !(y < static_cast<double>(fNCategories)))
        return -1;
    return static_cast<int>(y);
}

bool GZLNomAccumStatsBase::ComputeProbabilities(const GZLDesignMatrixRow& row, const std::vector<double>& beta,
                                                std::vector<double>& probs, double& logRef) const {
    if (static_cast<long long>(beta.size()) != static_cast<long long>(fNBasicParams) * (fNCategories - 1))
        return false;
    return ComputeProbabilities(Gather(row, nullptr), beta, row.offset, probs, logRef);
}

bool GZLNomAccumStatsBase::ComputeProbabilities(const GZLSparseVector& x, const std::vector<double>& beta,
                                                double offset, std::vector<double>& probs, double& logRef) const {
    const int q = fNBasicParams;
    const int k = fNCategories;
    if (static_cast<long long>(beta.size()) != static_cast<long long>(q) * (k - 1))
        return false;
    const double eMin = AkPower::gMachineMinExp;
    const double eMax = AkPower::gMachineMaxExp;
    // The linear predictors go to fvProbs first, so that a row refused for a predictor that is
    // not a number leaves the caller's probabilities as they were.
    double hi = -DBL_MAX, lo = DBL_MAX;
    bool ordered = true;
    for (int j = 0; j + 1 < k; ++j) {
        const double eta = x.InnerProductWithPart(beta, j * q) + offset;
        fvProbs[static_cast<std::size_t>(j)] = eta;
        if (std::isnan(eta))
            ordered = false;
        hi = std::max(hi, eta);
        lo = std::min(lo, eta);
    }
    if (k >= 2 && !ordered)
        return false;
    if (static_cast<int>(probs.size()) != k)
        probs.resize(static_cast<std::size_t>(k));
    if (k < 2) {
        if (k == 1)
            probs[0] = 1.0;
        logRef = 0.0;
        return true;
    }
    const double* eta = fvProbs.data();
    const std::size_t ref = static_cast<std::size_t>(k - 1);
    if (hi > lo) {
        // Log-sum-exp shifted by the largest predictor, the reference's 0 included: every term is
        // at most 1, so nothing overflows even when all the predictors lie far below 0.
        const double m = std::max(hi, 0.0);
        double s = -m >= eMin ? std::exp(-m) : 0.0;
        for (int j = 0; j + 1 < k; ++j) {
            if (eta[j] - m >= eMin)
                s += std::exp(eta[j] - m);
        }
        const double l = m + std::log(s);
        for (int j = 0; j + 1 < k; ++j)
            probs[static_cast<std::size_t>(j)] = eta[j] - l >= eMin ? std::exp(eta[j] - l) : 0.0;
        logRef = -l;
        probs[ref] = -l >= eMin ? std::exp(-l) : 0.0;
        return true;
    }
    // Every predictor equals e (always so for K = 2).
    const double e = hi;
    const double others = static_cast<double>(k - 1);
    if (e > eMax) {
        for (int j = 0; j + 1 < k; ++j)
            probs[static_cast<std::size_t>(j)] = 1.0 / others;
        probs[ref] = 0.0;
        logRef = -e - std::log(others);
    } else if (e < eMin) {
        for (int j = 0; j + 1 < k; ++j)
            probs[static_cast<std::size_t>(j)] = 0.0;
        probs[ref] = 1.0;
        logRef = 0.0;
    } else {
        const double ex = std::exp(e);
        const double d = others * ex + 1.0;
        for (int j = 0; j + 1 < k; ++j)
            probs[static_cast<std::size_t>(j)] = ex / d;
        probs[ref] = 1.0 / d;
        logRef = -std::log(d);
    }
    return true;
}

void GZLNomAccumStatsBase::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLNomAccumStatsBase display start");
    DisplayI("fNBasicParams", fNBasicParams);
    DisplayI("fNCategories", fNCategories);
    DisplayText(1L, "GZLNomAccumStatsBase display end");
}

// ---- iteration pass

GZLNomAccumStats::GZLNomAccumStats(int q, int k)
    : GZLNomAccumStatsBase(q, k), fLogLike(0.0),
      fvGradient(static_cast<std::size_t>(q > 0 && k > 1 ? q * (k - 1) : 0), 0.0), fValidRows(0), fInvalidCalls(0),
      fWeight(0.0), fbSeparationCheck(false) {
    fInformation.SetNRows(k - 1, q, true);
}

void GZLNomAccumStats::Reset(bool indicator) {
    fLogLike = 0.0;
    std::fill(fvGradient.begin(), fvGradient.end(), 0.0);
    fInformation.Clear();
    fValidRows = 0;
    fInvalidCalls = 0;
    fWeight = 0.0;
    fbSeparationCheck = indicator;
}

bool GZLNomAccumStats::UpdateForRow(const GZLDesignMatrixRow& row, const std::vector<double>& beta, const AkBitSet& kept,
                                    double& minObs, double& maxObs, double& minProb, bool llOnly) {
    const int q = fNBasicParams;
    const int k = fNCategories;
    const int c = Category(row);
    if (c < 0)
        return false;
    const GZLSparseVector x = Gather(row, &kept);
    if (!x.IsValid())
        return false;
    double logRef = 0.0;
    if (q > 0) {
        if (!ComputeProbabilities(x, beta, row.offset, fvRowProbs, logRef)) {
            ++fInvalidCalls;
            return false;
        }
    } else {
        fvRowProbs.assign(static_cast<std::size_t>(k), 1.0 / k);
        logRef = std::log(1.0 / k);
    }
    const std::vector<double>& p = fvRowProbs;
    const double fw = row.frequencyWeight * row.omegaWeight;
    ++fValidRows;
    fWeight += fw;
    double smallest = 1.0;
    for (int j = 0; j < k; ++j)
        smallest = std::min(smallest, p[static_cast<std::size_t>(j)]);
    minProb = std::min(minProb, smallest);
    minObs = std::min(minObs, p[static_cast<std::size_t>(c)]);
    maxObs = std::max(maxObs, p[static_cast<std::size_t>(c)]);

    fLogLike += logRef * fw;
    if (c != k - 1 && q >= 1)
        fLogLike += (row.offset + x.InnerProductWithPart(beta, c * q)) * fw;

    if (!llOnly && q > 0) {
        for (int j = 0; j + 1 < k; ++j) {
            const double pj = p[static_cast<std::size_t>(j)];
            x.IncrementPart(fvGradient, j * q, ((c == j ? 1.0 : 0.0) - pj) * fw);
            for (int m = 0; m <= j; ++m) {
                const double pm = p[static_cast<std::size_t>(m)];
                x.QuadraticOuterProductIncr(fInformation.GetElemSSRef(j, m), fw * pj * ((j == m ? 1.0 : 0.0) - pm));
            }
        }
    }
    return true;
}

void GZLNomAccumStats::GetHessian(AkSymMatrix& m) const { fInformation.CopyToSymMatrix(m); }

void GZLNomAccumStats::GetCounts(int& validRows, int& invalidCalls, double& weight) const {
    validRows = fValidRows;
    invalidCalls = fInvalidCalls;
    weight = fWeight;
}

void GZLNomAccumStats::Display(bool brief) const {
    using namespace AkDisplay_820;
    DisplayText(1L, "");
    DisplayText(1L, "GZLNomAccumStats display start");
    DisplayD("Accumulated log-likelihood", fLogLike);
    if (!brief) {
        GZLNomAccumStatsBase::Display();
        DisplayDV("Accumulated vector of gradient", fvGradient, false);
        DisplayText(1L, "Accumulated Hessian:");
        fInformation.Display();
        DisplayI("Number of valid rows processed", fValidRows);
        DisplayI("Number of invalid calls to UpdateForRow()", fInvalidCalls);
        DisplayD("Accumulated weight", fWeight);
        DisplayB("Separation of data check indicator", fbSeparationCheck);
    }
    DisplayText(1L, "GZLNomAccumStats display end");
}

// ---- post-estimation pass

GZLNomAccumStatsPost::GZLNomAccumStatsPost(int q, int k, IGZLDevianceFunc* deviance, IGZLPearsonFunc* pearson,
                                           IGZLLogLikeFunc* logLike)
    : GZLNomAccumStatsBase(q, k), fpDevianceFunc(deviance), fpPearsonFunc(pearson), fpLogLikeFunc(logLike),
      fpMultinomial(dynamic_cast<GZLLogLikeMultinomial*>(logLike)) {}

bool GZLNomAccumStatsPost::UpdateForRow(const GZLDesignMatrixRow& row, const std::vector<double>& beta) {
    double logRef = 0.0;
    if (!ComputeProbabilities(Gather(row, nullptr), beta, row.offset, fvRowProbs, logRef))
        return false;
    const double n = row.trials;
    const double dev = fpDevianceFunc->ComputeForNominal(row.categoryCounts, fvRowProbs, n);
    const double pear = fpPearsonFunc->ComputeForNominal(row.categoryCounts, fvRowProbs, n);
    const double cst =
        fpMultinomial != nullptr ? fpMultinomial->IncrNonKernelPart(row.categoryCounts, n) : AkMV::Missing();
    return !AkMV::IsMissing(dev) && !AkMV::IsMissing(pear) && !AkMV::IsMissing(cst);
}

void GZLNomAccumStatsPost::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLNomAccumStatsPost display start");
    GZLNomAccumStatsBase::Display();
    DisplayPart("Deviance function", fpDevianceFunc);
    DisplayPart("Pearson function", fpPearsonFunc);
    DisplayPart("Log-likelihood function", fpLogLikeFunc);
    DisplayText(1L, "GZLNomAccumStatsPost display end");
}

// ---- second post-estimation pass

GZLNomAccumStatsPostSec::GZLNomAccumStatsPostSec(const GZLSettings& settings, int q, int k, IGZLLogLikeFunc* logLike)
    : GZLNomAccumStatsBase(q, k), fpSettings(&settings), fpLogLikeFunc(logLike) {
    if (settings.GetCovbType() == AkConst::COVB_ROBUST)
        fvScore.assign(static_cast<std::size_t>(q > 0 && k > 1 ? q * (k - 1) : 0), 0.0);
}

bool GZLNomAccumStatsPostSec::UpdateForRow(const GZLDesignMatrixRow& row, const std::vector<double>& beta, double phi,
                                           int& likelihoodFailures, AkSymMatrix& robust) {
    const int q = fNBasicParams;
    const int k = fNCategories;
    const int c = Category(row);
    const GZLSparseVector x = Gather(row, nullptr);
    bool valid = c >= 0 && x.IsValid();
    double logRef = 0.0;
    if (valid && q > 0)
        valid = ComputeProbabilities(x, beta, row.offset, fvRowProbs, logRef);
    else if (valid)
        fvRowProbs.assign(static_cast<std::size_t>(k), 1.0 / k);
    if (!valid) {
        ++likelihoodFailures;
        return false;
    }
    const double f = row.frequencyWeight;
    const double w = row.omegaWeight;
    const double pc = fvRowProbs[static_cast<std::size_t>(c)];
    if (AkMV::IsMissing(fpLogLikeFunc->IncrKernel(static_cast<double>(c), pc, f, w, AkMV::Missing(), AkMV::Missing())))
        ++likelihoodFailures;
    if (fpSettings->GetCovbType() == AkConst::COVB_ROBUST && !fvScore.empty()) {
        std::fill(fvScore.begin(), fvScore.end(), 0.0);
        const double a = w / phi;
        for (int j = 0; j + 1 < k; ++j)
            x.IncrementPart(fvScore, j * q, ((c == j ? 1.0 : 0.0) - fvRowProbs[static_cast<std::size_t>(j)]) * a);
        robust.UpdateXXPosNegW(fvScore, f);
    }
    return true;
}

void GZLNomAccumStatsPostSec::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLNomAccumStatsPostSec display start");
    GZLNomAccumStatsBase::Display();
    DisplayPart("fpLogLikeFunc", fpLogLikeFunc);
    DisplayText(1L, "GZLNomAccumStatsPostSec display end");
}

} // namespace GZLM_NAMESPACE_800

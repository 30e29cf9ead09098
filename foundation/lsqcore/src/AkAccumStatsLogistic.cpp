#include "lsqcore/AkAccumStatsLogistic.h"

#include "lsqcore/AkRegSettings.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/matrix/AkSparseVector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace ReVero_820 {

namespace {
constexpr double kLargest = std::numeric_limits<double>::max();
} // namespace

AkAccumStatsLogistic::AkAccumStatsLogistic(const AkRegSettings& settings, int nPar, int nCat,
                                           const std::vector<double>& estimates)
    : fSettings(settings),
      fNPar(nPar),
      fNCat(nCat),
      fpEstimates(&estimates),
      fLogLikelihood(0.0),
      fValidRows(0),
      fFailedRows(0),
      fAccumWeight(0.0),
      fMethod(AkConst::HESSIAN_FISHER_SCORING),
      fbSeparationCheck(false),
      fMinObservedProb(kLargest),
      fMaxObservedProb(-kLargest),
      fMinProb(kLargest),
      fbValid(false) {
    if (nPar < 0 || nCat <= 1 ||
        static_cast<int64_t>(estimates.size()) < static_cast<int64_t>(nPar) * (nCat - 1))
        return;
    try {
        fvScores.assign(static_cast<std::size_t>(nPar) * static_cast<std::size_t>(nCat - 1), 0.0);
        fvProbs.assign(static_cast<std::size_t>(nCat), 0.0);
    } catch (...) {
        fvScores.clear();
        return;
    }
    fbValid = fInformation.SetNRows(nCat - 1, nPar, true);
}

AkAccumStatsLogistic::~AkAccumStatsLogistic() = default;

void AkAccumStatsLogistic::Reset(AkConst::AkHessianCompMethod method, bool separationCheck) {
    fLogLikelihood = 0.0;
    std::fill(fvScores.begin(), fvScores.end(), 0.0);
    fInformation.Clear();
    fValidRows = 0;
    fFailedRows = 0;
    fAccumWeight = 0.0;
    fMethod = method;
    fbSeparationCheck = separationCheck;
    fMinObservedProb = kLargest;
    fMaxObservedProb = -kLargest;
    fMinProb = kLargest;
}

int AkAccumStatsLogistic::UpdateForRow(const std::vector<int>& indices, const std::vector<double>& values,
                                       int category, double weight, bool logLikelihoodOnly) {
    if (!fbValid)
        return -1;
    const AkSparseVector x(indices, values);
    if (category < 0 || (fNPar > 0 && !x.IsValid()))
        return -1;
    if (category >= fNCat || !(weight > 0.0))
        return -1;

    const int ref = fNCat - 1;
    double logRef;
    if (fNPar == 0) {
        for (int k = 0; k < fNCat; ++k)
            fvProbs[k] = 1.0 / fNCat;
        logRef = std::log(1.0 / fNCat);
    } else if (!x.ComputeProbabilities(*fpEstimates, fNCat, fNPar, fvProbs, logRef)) {
        ++fFailedRows;
        return -1;
    }
    ++fValidRows;
    fAccumWeight += weight;

    const double* p = fvProbs.data();
    if (fbSeparationCheck) {
        double m = 1.0;
        for (int k = 0; k < fNCat; ++k)
            m = std::min(m, p[k]);
        const double obs = p[category];
        if (obs < fMinObservedProb)
            fMinObservedProb = obs;
        if (obs > fMaxObservedProb)
            fMaxObservedProb = obs;
        if (m < fMinProb)
            fMinProb = m;
    }

    // log p(observed) = eta(observed) + log p(reference).
    fLogLikelihood += weight * logRef;
    if (category != ref && fNPar > 0)
        fLogLikelihood += weight * x.InnerProductWithPart(*fpEstimates, category * fNPar);

    if (logLikelihoodOnly || fNPar == 0)
        return 0;
    for (int i = 0; i < ref; ++i) {
        const double a = i == category ? weight * (1.0 - p[i]) : -(weight * p[i]);
        x.IncrementPart(fvScores, i * fNPar, a);
        for (int j = 0; j <= i; ++j) {
            const double c = i == j ? weight * p[i] * (1.0 - p[i]) : -weight * p[i] * p[j];
            x.QuadraticOuterProductIncr(fInformation.GetElemSSRef(i, j), c);
        }
    }
    return 0;
}

int AkAccumStatsLogistic::GetHessian(AkSymMatrix& out) const {
    return fInformation.CopyToSymMatrix(out);
}

void AkAccumStatsLogistic::GetCounts(int& validRows, int& failedRows, double& accumulatedWeight) const {
    validRows = fValidRows;
    failedRows = fFailedRows;
    accumulatedWeight = fAccumWeight;
}

void AkAccumStatsLogistic::GetMinMaxProbabilities(double& minObserved, double& maxObserved, double& minAny) const {
    minObserved = fMinObservedProb;
    maxObserved = fMaxObservedProb;
    minAny = fMinProb;
}

void AkAccumStatsLogistic::Display(bool logLikelihoodOnly) const {
    using namespace AkDisplay_820;
    DisplayText(1L, "AkAccumStatsLogistic display start");
    if (logLikelihoodOnly) {
        DisplayD("Accumulated log-likelihood", fLogLikelihood);
    } else {
        DisplayI("Number of estimated parameters in the model", fNPar);
        DisplayI("Number of response categories of the dependent variable", fNCat);
        DisplayD("Accumulated log-likelihood", fLogLikelihood);
        DisplayDV("Accumulated vector of scores", fvScores, false);
        DisplayText(1L, "Accumulated Hessian:");
        fInformation.Display();
        DisplayI("Number of valid rows processed", fValidRows);
        DisplayI("Number of invalid calls to UpdateForRow()", fFailedRows);
        DisplayD("Accumulated weight", fAccumWeight);
        DisplayB("Separation check", fbSeparationCheck);
        DisplayD("Minimum probability of the observed response", fMinObservedProb);
        DisplayD("Maximum probability of the observed response", fMaxObservedProb);
        DisplayD("Minimum computed probability", fMinProb);
        DisplayB("Validity indicator", fbValid);
    }
    DisplayText(1L, "AkAccumStatsLogistic display end");
    (void)fSettings;
}

} // namespace ReVero_820

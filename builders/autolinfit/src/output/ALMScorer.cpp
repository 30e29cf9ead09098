/*
 * Scores single records with a fitted linear model: prediction, residual and, when wanted,
 * leverage, Cook's distance and studentized residual. SetEstimatedParameters must succeed before
 * Score, since it stores the coefficients and works out which record positions are read. Score
 * expands a record into the design row fvRow and derives all values from it. Because that row is a
 * shared buffer, one scorer must not serve two threads at once.
 */
#include "autolinfit/output/ALMScorer.h"

#include "autolinfit/settings/ALMStatus.h"
#include "lsqcore/AkLiteDesignMatrix.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/Record.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ALMSCORE_NAMESPACE_820 {

using AkALM_820::ALMStatus::Error;
using AkALM_820::ALMStatus::Warning;
using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
namespace ALMStatus = AkALM_820::ALMStatus;

// A position of -1 means that there is no such variable. The mean square error starts as missing,
// which keeps the diagnostics based on it missing until it is set.
ALMScorer::ALMScorer(ReVero_820::AkLiteDesignMatrix* design, bool ownsParts, bool intercept)
    : fpGMatrix(nullptr), fpDesign(design), fMSE(AkMV::kMissing), fRootMSE(0.0),
      fDepVar(design != nullptr ? design->GetDepVar() : -1), fRegWeightVar(-1), fNParameters(0),
      fbComputeDiagnostics(true), fbIntercept(intercept), fbOwnsParts(ownsParts), fSSETolerance(0.0),
      fMaxPosition(-1) {}

ALMScorer::~ALMScorer() {
    // With ownership, both the design and the matrix must come from new and must not be deleted
    // elsewhere.
    if (fbOwnsParts) {
        delete fpDesign;
        delete fpGMatrix;
    }
}

bool ALMScorer::SetEstimatedParameters(const std::vector<double>& beta, int p) {
    // A refused call changes nothing, so earlier coefficients stay in use.
    if (fpDesign == nullptr || static_cast<int>(beta.size()) != fpDesign->GetNParameters()) return false;
    fvBeta = beta;
    fNParameters = p;
    // The positions the expansion reads, worked out once rather than per record.
    fvCovariates.clear();
    // With the dependent at 0, a factor at 4 and covariates at 2 and 7, this ends at 7, so a
    // record needs at least 8 values.
    fMaxPosition = fDepVar;
    for (const ReVero_820::AkModelEffect& effect : fpDesign->GetModelEffects()) {
        for (int factor : effect.GetFactors()) fMaxPosition = std::max(fMaxPosition, factor);
        for (int covariate : effect.GetCovariates()) {
            fMaxPosition = std::max(fMaxPosition, covariate);
            if (std::find(fvCovariates.begin(), fvCovariates.end(), covariate) == fvCovariates.end())
                fvCovariates.push_back(covariate);
        }
    }
    fvRow.assign(fvBeta.size(), 0.0);
    return true;
}

void ALMScorer::SetMeanSquareError(double mse) {
    fMSE = mse;
    if (mse > 0.0) fRootMSE = std::sqrt(mse);
}

AkStatus ALMScorer::Score(const AkCommon_820::Record& record, ALMScoreStats& stats) const {
    if (fvBeta.empty() || fpDesign == nullptr) return Error(ALMStatus::kModelNotBuilt);
    // Guards every direct read of the record below, the weight included.
    if (record.Size() <= std::max(fMaxPosition, fRegWeightVar)) return Error(ALMStatus::kShortRecord);
    const double* values = record.GetAll();
    // A missing covariate would enter the row as the most negative double and give a
    // prediction near -1.8e308; such a record is not scorable, as an unknown level is not.
    for (int covariate : fvCovariates)
        if (AkMV::IsMissing(values[covariate])) return Warning(ALMStatus::kUnscorableRecord);
    std::fill(fvRow.begin(), fvRow.end(), 0.0);
    // An unscorable record returns before stats is touched, so the caller must not read values
    // from it after this warning.
    if (!fpDesign->ExpandRowX(values, fvRow)) return Warning(ALMStatus::kUnscorableRecord);

    const double predicted = GetPredictedValue(fvRow);
    const double observed = fDepVar >= 0 ? values[fDepVar] : AkMV::kMissing;
    const double residual = AkMV::IsMissing(observed) ? AkMV::kMissing : observed - predicted;
    stats.SetPredictedValue(predicted);
    stats.SetResidual(residual);
    if (!fbComputeDiagnostics) return AkStatus();

    const double w = fRegWeightVar == -1 ? 1.0 : values[fRegWeightVar];
    double leverage = AkMV::kMissing;
    AkStatus status;
    // A missing weight is no error: the three diagnostics are set to missing and the status stays
    // OK.
    if (!AkMV::IsMissing(w)) status = GetLeverageValue(fvRow, w, leverage);
    double cooks = AkMV::kMissing;
    double studentized = AkMV::kMissing;
    if (!status.IsError() && !AkMV::IsMissing(w)) {
        cooks = GetCooksDistance(residual, leverage, w);
        studentized = GetStudentizedResidual(residual, leverage, w);
    }
    stats.SetLeverageValue(leverage);
    stats.SetCooksDistance(cooks);
    stats.SetStudentizedResidual(studentized);
    return status;
}

double ALMScorer::GetPredictedValue(const std::vector<double>& x) const {
    if (x.size() != fvBeta.size()) return AkMV::kMissing;
    double sum = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) sum += x[i] * fvBeta[i];
    return sum;
}

AkStatus ALMScorer::GetLeverageValue(const std::vector<double>& x, double w, double& out) const {
    out = AkMV::kMissing;
    if (fpGMatrix == nullptr || fpGMatrix->GetNRows() != static_cast<int>(x.size()))
        return Error(ALMStatus::kInternalError);
    const double xgx = fpGMatrix->ComputeVSV(x);
    // Leverage is the weight times the quadratic form of the row: 2 times 0.1 gives 0.2.
    if (!AkMV::IsMissing(xgx)) out = w * xgx;
    return AkStatus();
}

double ALMScorer::GetCooksDistance(double r, double h, double w) const {
    if (AkMV::IsMissing(fMSE) || AkMV::IsMissing(r) || AkMV::IsMissing(h)) return AkMV::kMissing;
    const double denominator = fNParameters * fMSE * (1.0 - h) * (1.0 - h);
    // A denominator near zero gives 0 if the error itself is near zero, and missing otherwise, as
    // for a leverage of 1.
    if (std::fabs(denominator) < kZeroBound) return std::fabs(fMSE) < kZeroBound ? 0.0 : AkMV::kMissing;
    // With r 2, h 0.2, w 1, two parameters and an error of 4, the denominator is 5.12 and the
    // distance 0.8 / 5.12, about 0.156.
    return r * r * h * w / denominator;
}

double ALMScorer::GetStudentizedResidual(double r, double h, double w) const {
    if (fMSE < fSSETolerance && fMSE < kPerfectFitBound) return AkMV::kMissing;
    if (AkMV::IsMissing(r) || AkMV::IsMissing(h) || !(fRootMSE > 0.0)) return AkMV::kMissing;
    const double e = (1.0 - h) / w;
    // Written as a negated test so that NaN is turned away too.
    if (!(e > kZeroBound)) return AkMV::kMissing;
    return r / (std::sqrt(e) * fRootMSE);
}

} // namespace ALMSCORE_NAMESPACE_820

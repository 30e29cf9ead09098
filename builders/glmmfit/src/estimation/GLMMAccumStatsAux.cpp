// The smaller passes of the accumulated statistics: the cross products and the total sum of
// squares for the initial covariance parameters, and the X'X pass.

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "glmmfit/estimation/GLMMYWAdapter.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkMV.h"

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;

namespace {

constexpr long kBadRequest = ReVero_820::AkLsqStatus::kBadRequest;

} // namespace

void GLMMAccumStats::InitSSt() {
    fSSt = 0.0;
    fSStWeight = 0.0;
    fSStMean = 0.0;
}

void GLMMAccumStats::UpdateSSt(double weight) {
    const double nu = fvRowValues.empty() ? 0.0 : fvRowValues.back();
    if (!fpDesignMatrix->GetSettings().GetInterceptUse()) {
        fSSt += weight * nu * nu;
        return;
    }
    if (weight <= 0.0)
        return;
    // Running weighted mean: the sum grows by W x (nu - m)^2 / (W + x).
    const double before = fSStWeight;
    fSStWeight = before + weight;
    const double d = (nu - fSStMean) * weight / fSStWeight;
    fSStMean += d;
    fSSt += fSStWeight / weight * d * d * before;
}

AkStatus GLMMAccumStats::UpdateZPrimeZ(const double* record, bool withWeight) {
    const double f = FrequencyWeight(record);
    fNCases += 1.0;
    fNWCases += f;
    double b = f;
    if (withWeight) {
        if (fpYWAdapter == nullptr)
            b *= fRegrWeightVar >= 0 ? record[fRegrWeightVar] : 1.0;
        else
            b *= fRowWeight;
    }
    if (fbIsNominal || fbIsOrdinal)
        return UpdateZPrimeZForMultinomial(record, b);
    if (!fpDesignMatrix->ExpandRowXNu(record, fvRowIndices, fvRowValues, fbTransformedX, fbTransformedY, 0))
        return FailStatus(kBadRequest);
    if (fpYWAdapter != nullptr) {
        double nu = 0.0;
        const AkStatus status =
            fpYWAdapter->ComputeNuW(fvRowIndices, fvRowValues, fvSuperSubjectValues, record, nu, fRowWeight);
        if (!status.IsOK())
            return status;
        fvRowValues.back() = nu;
    }
    if (!fXvxBlock.UpdateXXSparse(static_cast<int>(fvRowIndices.size()), fvRowIndices, fvRowValues, b))
        return FailStatus(kBadRequest);
    UpdateSSt(b);
    return AkStatus();
}

// The J rows of a nominal or ordinal record, each with the fixed columns of its category (or
// threshold) and its pseudo-response, weighted b. The adapter's failures are kept in the status
// and the record, already counted, adds nothing; the answer is then OK.
AkStatus GLMMAccumStats::UpdateZPrimeZForMultinomial(const double* record, double b) {
    if (fpYWAdapter == nullptr || fNCategories < 2)
        return FailStatus(kBadRequest);
    const int nEquations = fNCategories - 1;
    const std::size_t n = static_cast<std::size_t>(nEquations);
    // At the first outer iteration the adapter leaves eta as it is: zeros.
    fvEta.assign(n, 0.0);
    for (int i = 0; i < nEquations; ++i) {
        if (!fpDesignMatrix->ExpandRowXNu(record, fvRowIndices, fvRowValues, fbTransformedX, fbTransformedY, i))
            return FailStatus(kBadRequest);
        const AkStatus status = fpYWAdapter->ComputeEta(record, fvRowIndices, fvRowValues, fvSuperSubjectValues, i,
                                                        fvEta[static_cast<std::size_t>(i)]);
        if (!status.IsOK()) {
            fStatus = status;
            return AkStatus();
        }
    }
    fvCurY.resize(n);
    fvCategoryProbs.resize(n);
    AkStatus status;
    if (fbIsNominal) {
        status = fpYWAdapter->ComputePiNu(record, fvEta, fvCategoryProbs, fvCurY);
    } else {
        fvLinkDerivs.resize(n);
        status = fpYWAdapter->ComputeNuPiLambdaDeriv(record, fvEta, fvLinkDerivs, fvCategoryProbs, fvCurY);
    }
    if (!status.IsOK()) {
        fStatus = status;
        return AkStatus();
    }
    // Nominal rows from the last category down, ordinal rows from the first threshold up.
    for (int k = 0; k < nEquations; ++k) {
        const int j = fbIsNominal ? nEquations - 1 - k : k;
        if (!fpDesignMatrix->ExpandRowXNu(record, fvRowIndices, fvRowValues, fbTransformedX, fbTransformedY, j))
            return FailStatus(kBadRequest);
        fvRowValues.back() = fvCurY[static_cast<std::size_t>(j)];
        if (!fXvxBlock.UpdateXXSparse(static_cast<int>(fvRowIndices.size()), fvRowIndices, fvRowValues, b))
            return FailStatus(kBadRequest);
        UpdateSSt(b);
    }
    return AkStatus();
}

double GLMMAccumStats::GetResidSumSquares() {
    if (fNWCases <= 0.0)
        return AkCommon_820::AkMV::Missing();
    const int p = fNFixed;
    if (p > 0) {
        fBetaRedundancy.Resize(p, false);
        fBetaRedundancy.SetRange(0, p - 1, false);
        ZeroOutDiagonal(fXvxBlock);
        double logDet = 0.0;
        if (!SweepLeading(fXvxBlock, p, fBetaRedundancy, logDet))
            return AkCommon_820::AkMV::Missing();
        fDesignEstimable = fBetaRedundancy;
    }
    const double s = fXvxBlock.GetElem(p, p);
    fXvxBlock.Clear();
    if (fThetaEstType == GLMMConst_800::THETA_PL)
        return s / fNWCases;
    return fNWCases > p ? s / (fNWCases - p) : s;
}

bool GLMMAccumStats::UpdateXPrimeX(const double* record, bool withWeight) {
    if (!fpDesignMatrix->ExpandRowX(record, fvRowIndices, fvRowValues, fbTransformedX, -1))
        return Fail(kBadRequest);
    double c = FrequencyWeight(record);
    if (withWeight) {
        fRowWeight = fRegrWeightVar >= 0 ? record[fRegrWeightVar] : 1.0;
        c *= fRowWeight;
    }
    if (fXPrimeX.GetNRows() <= 0) {
        int n = fNFixed;
        if (fbIsNominal && fNCategories > 1)
            n = fNFixed / (fNCategories - 1);
        else if (fbIsOrdinal)
            n = fNFixed - (fNCategories - 1) + 1;
        if (!fXPrimeX.SetNRows(n, true) || fXPrimeX.GetNRows() <= 0)
            return Fail(GLMMStatus::kInsufficientMemory);
    }
    if (!fXPrimeX.UpdateXXSparse(static_cast<int>(fvRowIndices.size()), fvRowIndices, fvRowValues, c))
        return Fail(kBadRequest);
    return true;
}

} // namespace AkGLMM_800

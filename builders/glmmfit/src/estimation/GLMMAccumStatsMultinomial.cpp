// Records of nominal and ordinal targets. A record of a target with C categories becomes J = C - 1
// working observations, one row [X Z nu] per non-reference category (nominal) or per threshold
// (ordinal), whose residual block is the covariance of the record's category indicators carried
// through the linearization: R* = phi / w A^-1 for the nominal pseudo-responses
// nu = eta + A^-1 (y - pi), R* = phi / w S A S' for the ordinal ones nu = g(gamma) + S (y - pi),
// A = diag(pi) - pi pi', S(k, l) = 1/d_k for l <= k, phi the last theta. The J rows enter the
// mixed-model matrix together with the weight matrix W = R*^-1 (times the frequency weight).

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "glmmfit/estimation/GLMMYWAdapter.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/matrix/AkSparseVector.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using ReVero_820::AkSparseVector;
using ReVero_820::AkSymMatrix;

namespace {

constexpr long kBadRequest = ReVero_820::AkLsqStatus::kBadRequest;
constexpr double kLn10 = 2.302585092994046;

// Grows a per-record list to n entries; it never shrinks, so that the entries keep their storage
// from one super-subject to the next.
template <typename T>
void GrowTo(std::vector<T>& list, std::size_t n) {
    if (list.size() < n)
        list.resize(n);
}

} // namespace

bool GLMMAccumStats::ComputeAMatForMultinomial(const std::vector<double>& pi, AkSymMatrix& a) const {
    if (!a.SetToVV(pi))
        return false;
    a.ChangeSign();
    for (std::size_t i = 0; i < pi.size(); ++i) {
        const int k = static_cast<int>(i);
        a.SetElem(k, k, a.GetElem(k, k) + pi[i]);
    }
    return true;
}

double GLMMAccumStats::MultinomialRecordWeight(const double* record, double f) {
    fRowWeight = fRegrWeightVar >= 0 ? record[fRegrWeightVar] : 1.0;
    double e = fRowWeight * f;
    if (fNRParams > 0 && fNTheta > 0)
        e /= (*fpTheta)[static_cast<std::size_t>(fNTheta - 1)];
    return e;
}

bool GLMMAccumStats::UpdateW0ForNominal(const double* record) {
    if (fpYWAdapter == nullptr || fpXzyRows == nullptr || fNCategories < 2)
        return Fail(kBadRequest);
    const std::size_t nEquations = static_cast<std::size_t>(fNCategories - 1);
    const double f = FrequencyWeight(record);
    fNCases += 1.0;
    fNWCases += f;
    // A record that failed half-way may have left rows behind.
    if (fpXzyRows->GetNRows() > 0)
        fpXzyRows->Clear();
    // At the first outer iteration the adapter leaves eta as it is: zeros.
    fvEta.assign(nEquations, 0.0);
    for (std::size_t i = 0; i < nEquations; ++i) {
        const int category = static_cast<int>(i);
        if (!fpDesignMatrix->ExpandRowXZNu(record, fvRowIndices, fvRowValues, fbTransformedX, fbTransformedY, true,
                                           category))
            return Fail(kBadRequest);
        const AkStatus status =
            fpYWAdapter->ComputeEta(record, fvRowIndices, fvRowValues, fvSuperSubjectValues, category, fvEta[i]);
        if (!status.IsOK()) {
            fStatus = status;
            return false;
        }
        if (fpXzyRows->AddRow(AkSparseVector(fvRowIndices, fvRowValues)) == -1)
            return Fail(kBadRequest);
    }
    return FinishNominalRecord(record, f);
}

bool GLMMAccumStats::FinishNominalRecord(const double* record, double f) {
    const std::size_t nEquations = fvEta.size();
    fvCurY.resize(nEquations);
    fvCategoryProbs.resize(nEquations);
    const AkStatus status = fpYWAdapter->ComputePiNu(record, fvEta, fvCategoryProbs, fvCurY);
    if (!status.IsOK()) {
        fStatus = status;
        return false;
    }
    const int nuColumn = fNFixed + fNRandom;
    for (std::size_t i = 0; i < nEquations; ++i) {
        if (!fpXzyRows->SetElem(static_cast<int>(i), nuColumn, fvCurY[i]))
            return Fail(kBadRequest);
    }
    // The inverse of A^-1 is A itself: no factorization is needed for the weight matrix.
    if (!ComputeAMatForMultinomial(fvCategoryProbs, static_cast<AkSymMatrix&>(*fpRStarInv)))
        return Fail(kBadRequest);
    if (!AddMultinomialBlock(MultinomialRecordWeight(record, f), f))
        return false;
    if (fbDerivPass && fNRParams > 0)
        KeepMultinomialRecord(false, f);
    fpXzyRows->Clear();
    return true;
}

bool GLMMAccumStats::UpdateW0ForOrdinal(const double* record) {
    if (fpYWAdapter == nullptr || fpXzyRows == nullptr || fpOrdinalDerivTransform == nullptr || fNCategories < 2)
        return Fail(kBadRequest);
    const std::size_t nEquations = static_cast<std::size_t>(fNCategories - 1);
    const double f = FrequencyWeight(record);
    fNCases += 1.0;
    fNWCases += f;
    if (fpXzyRows->GetNRows() > 0)
        fpXzyRows->Clear();
    // One expansion serves every threshold: only the threshold column and the category
    // indicator differ between the rows.
    if (!fpDesignMatrix->ExpandRowXZNu(record, fvRowIndices, fvRowValues, fbTransformedX, fbTransformedY, true, 0) ||
        fvRowIndices.empty())
        return Fail(kBadRequest);
    fvEta.assign(nEquations, 0.0);
    const double y = record[fDependentVar];
    for (std::size_t i = 0; i < nEquations; ++i) {
        const int threshold = static_cast<int>(i);
        fvRowIndices.front() = threshold;
        const AkStatus status =
            fpYWAdapter->ComputeEta(record, fvRowIndices, fvRowValues, fvSuperSubjectValues, threshold, fvEta[i]);
        if (!status.IsOK()) {
            fStatus = status;
            return false;
        }
        fvRowValues.back() = y == static_cast<double>(threshold) ? 1.0 : 0.0;
        if (fpXzyRows->AddRow(AkSparseVector(fvRowIndices, fvRowValues)) == -1)
            return Fail(kBadRequest);
    }
    return FinishOrdinalRecord(record, f);
}

bool GLMMAccumStats::FinishOrdinalRecord(const double* record, double f) {
    const std::size_t nEquations = fvEta.size();
    fvCurY.resize(nEquations);
    fvCategoryProbs.resize(nEquations);
    fvLinkDerivs.resize(nEquations);
    const AkStatus status =
        fpYWAdapter->ComputeNuPiLambdaDeriv(record, fvEta, fvLinkDerivs, fvCategoryProbs, fvCurY);
    if (!status.IsOK()) {
        fStatus = status;
        return false;
    }
    const int nuColumn = fNFixed + fNRandom;
    for (std::size_t i = 0; i < nEquations; ++i) {
        if (!fpXzyRows->SetElem(static_cast<int>(i), nuColumn, fvCurY[i]))
            return Fail(kBadRequest);
    }
    // S carries the category residuals to the cumulative scale of each threshold.
    ReVero_820::AkRectMatrix& s = *fpOrdinalDerivTransform;
    for (std::size_t k = 0; k < nEquations; ++k) {
        const double inverse = 1.0 / fvLinkDerivs[k];
        for (std::size_t l = 0; l <= k; ++l)
            s.SetElem(static_cast<int>(k), static_cast<int>(l), inverse);
    }
    AkSymMatrix& a = static_cast<AkSymMatrix&>(*fpRBlock);
    AkSymMatrix& rStar = static_cast<AkSymMatrix&>(*fpRStar);
    if (!ComputeAMatForMultinomial(fvCategoryProbs, a) || !a.ComputeRSRTrans(s, rStar))
        return Fail(kBadRequest);
    rStar.GetNCheckDiagonal(fvRStarReference, fSingularityTol, 1.0);
    if (rStar.CholInverse(fvRStarReference, fSingularityTol, *fpRStarInv) < 0)
        return Fail(kBadRequest);
    if (!AddMultinomialBlock(MultinomialRecordWeight(record, f), f))
        return false;
    if (fbDerivPass && fNRParams > 0)
        KeepMultinomialRecord(true, f);
    fpXzyRows->Clear();
    return true;
}

bool GLMMAccumStats::AddMultinomialBlock(double e, double f) {
    AkSymMatrix& w = static_cast<AkSymMatrix&>(*fpRStarInv);
    w.MultiplyByNumber(e);
    if (!fMmeMatrix.UpdateXXCornerBlock(*fpXzyRows, w))
        return Fail(kBadRequest);
    if (!fbLLPass)
        return true;
    // log |R*| of the record counted f times: f (J ln f - ln |W|), W holding f R*^-1. The
    // determinant comes from the Cholesky factor of a reused copy (a zero pivot makes it 0,
    // and then the term is left out).
    fRStarFactor = w;
    if (fRStarFactor.GetNRows() <= 0)
        return Fail(kBadRequest);
    fRStarFactor.GetNCheckDiagonal(fvWReference, fSingularityTol, 0.0);
    if (fRStarFactor.LTChol(fvWReference, fSingularityTol, true) < 0)
        return Fail(kBadRequest);
    double det[2] = {0.0, 0.0};
    fRStarFactor.LTDetInverse(det, 1);
    const double mantissa = det[0] * det[0];
    const double exponent = 2.0 * det[1];
    if (mantissa > 0.0) {
        const double j = static_cast<double>(w.GetNRows());
        fLogDetV += f * (j * std::log(f) - (std::log(mantissa) + exponent * kLn10));
    }
    return true;
}

void GLMMAccumStats::KeepMultinomialRecord(bool ordinal, double f) {
    ++fLastRBlock;
    const std::size_t n = static_cast<std::size_t>(fLastRBlock);
    const std::size_t a = n - 1;
    GrowTo(fvRBlockWeights, n);
    fvRBlockWeights[a] = fRowWeight;
    GrowTo(fvRecordFreqs, n);
    fvRecordFreqs[a] = f;
    GrowTo(fvRecordProbs, n);
    fvRecordProbs[a].assign(fvCategoryProbs.begin(), fvCategoryProbs.end());
    GrowTo(fvRBlockY, n);
    fvRBlockY[a].assign(fvCurY.begin(), fvCurY.end());
    if (ordinal) {
        GrowTo(fvRecordDerivs, n);
        fvRecordDerivs[a].assign(fvLinkDerivs.begin(), fvLinkDerivs.end());
    }
    // The last row's X and Z parts, counted within one category block: the nominal rows of
    // category c sit c blocks of p/J fixed and q/J random columns further; the ordinal rows
    // share one block.
    const int blocks = ordinal ? 1 : fNCategories - 1;
    const int fixedShift = fNFixed - fNFixed / blocks;
    const int randomShift = fNFixed + fNRandom - fNRandom / blocks;
    const int last = fpXzyRows->GetNRows() - 1;
    const int* indices = nullptr;
    const double* values = nullptr;
    fpXzyRows->GetRow(last, indices, values);
    GrowTo(fvRecordXIndices, n);
    GrowTo(fvRecordXValues, n);
    GrowTo(fvRecordZIndices, n);
    GrowTo(fvRecordZValues, n);
    std::vector<int>& xIndices = fvRecordXIndices[a];
    std::vector<double>& xValues = fvRecordXValues[a];
    std::vector<int>& zIndices = fvRecordZIndices[a];
    std::vector<double>& zValues = fvRecordZValues[a];
    xIndices.clear();
    xValues.clear();
    zIndices.clear();
    zValues.clear();
    for (int t = 0; t < fNFixedEffects; ++t) {
        xIndices.push_back(indices[t] < 0 ? indices[t] : indices[t] - fixedShift);
        xValues.push_back(values[t]);
    }
    for (int t = fNFixedEffects; t < fNFixedEffects + fNRandomEffects; ++t) {
        zIndices.push_back(indices[t] < 0 ? indices[t] : indices[t] - randomShift);
        zValues.push_back(values[t]);
    }
}

// ---- scale matrices of a transformed X ----
//
// With x* = (x - m) / s for a covariate and an intercept in the model, beta_0 = beta*_0 - sum
// (m / s) beta*_i and beta_i = beta*_i / s: beta = S beta* with S unit upper triangular in the
// intercept row. diagScale holds the factors 1/s, the centres m come with the call.

bool GLMMAccumStats::ComputeScaleMatrix() {
    const bool intercept = fpDesignMatrix->GetSettings().GetInterceptUse();
    const int copies = fbIsNominal && fNCategories > 1 ? fNCategories - 1 : 1;
    const int a = fpDesignMatrix->GetNFixedParameters() / copies;
    const int c = !intercept ? 0 : (fbIsOrdinal ? fNCategories - 1 : 1);
    const int d = a - c > 0 ? a - c : 0;
    const std::vector<ReVero_820::AkRegrParameter>& params = fpDesignMatrix->GetFixedParameters();
    const GLMMCovar_800::GLMMFactorTables* tables = fpDesignMatrix->GetFactorTables();
    const std::vector<int>& statIndices = tables->GetCovStatIndices();
    const std::vector<double>& means = tables->GetCovEffectMeans();
    const std::vector<double>& sds = tables->GetCovEffectStddev();
    std::vector<double> factors(static_cast<std::size_t>(d), 1.0);
    std::vector<double> centers(static_cast<std::size_t>(d), 0.0);
    for (int k = c; k < a && k < static_cast<int>(params.size()); ++k) {
        const std::size_t i = static_cast<std::size_t>(k - c);
        const ReVero_820::AkRegrParameter& parameter = params[static_cast<std::size_t>(k)];
        const int effect = parameter.GetEffectIndex();
        if (parameter.GetNCovariates() == 0 || effect < 0 || effect >= static_cast<int>(statIndices.size()) ||
            !fBetaRedundancy.IsIn(k))
            continue;
        const int stat = statIndices[static_cast<std::size_t>(effect)];
        if (stat < 0 || stat >= static_cast<int>(means.size()) || stat >= static_cast<int>(sds.size()))
            continue;
        const double m = means[static_cast<std::size_t>(stat)];
        const double s = sds[static_cast<std::size_t>(stat)];
        const double g = std::sqrt(m * m + s * s);
        const bool singleCovariate = parameter.GetNCovariateMult() == 1 && parameter.GetNFactors() == 0;
        if (!singleCovariate) {
            factors[i] = g > 0.0 ? 1.0 / g : 1.0;
        } else if (!intercept) {
            if (s > 0.0 && g > 0.0)
                factors[i] = 1.0 / g;
            else if (s <= 0.0 && m != 0.0)
                factors[i] = 1.0 / m;
        } else if (s > 0.0) {
            factors[i] = 1.0 / s;
            centers[i] = m;
        } else if (m != 0.0) {
            factors[i] = 1.0 / m;
        }
    }
    fpDiagScale = std::make_unique<ReVero_820::AkDiagMatrix>(factors);
    fScaleJacobian = 1.0;
    for (double factor : factors)
        fScaleJacobian *= factor;
    bool built = true;
    if (fbIsOrdinal)
        built = ConstructScaleMatForOrdinal(centers);
    else if (intercept)
        built = ConstructScaleMatForIntercept(centers);
    if (fbIsNominal)
        built = ConstructScaleMatForNominal();
    if (!built)
        return Fail(GLMMStatus::kInternalError);
    return true;
}

bool GLMMAccumStats::SetDiagScaleFactors(const std::vector<double>& factors) {
    if (factors.empty())
        return false;
    fpDiagScale = std::make_unique<ReVero_820::AkDiagMatrix>(factors);
    fScaleJacobian = 1.0;
    for (double factor : factors)
        fScaleJacobian *= factor;
    return true;
}

namespace {

// m becomes a zeroed n x n matrix, created when absent.
bool ZeroSquare(std::unique_ptr<ReVero_820::AkRectMatrix>& m, int n) {
    if (m == nullptr)
        m = std::make_unique<ReVero_820::AkRectMatrix>(n, n, true);
    else if (!m->SetNRowsCols(n, n, true))
        return false;
    m->Clear();
    return m->GetNRows() == n && m->GetNCols() == n;
}

} // namespace

bool GLMMAccumStats::ConstructScaleMatForIntercept(const std::vector<double>& centers) {
    const int a = fbIsNominal && fNCategories > 1 ? fNFixed / (fNCategories - 1) : fNFixed;
    if (fpDiagScale == nullptr || a < 1)
        return false;
    const std::vector<double>& factors = fpDiagScale->AsVectorConst();
    const std::size_t d = static_cast<std::size_t>(a - 1);
    if (factors.size() != d || centers.size() != d)
        return false;
    if (!ZeroSquare(fpRectScale, a) || !ZeroSquare(fpRectScaleInv, a))
        return false;
    ReVero_820::AkRectMatrix& s = *fpRectScale;
    ReVero_820::AkRectMatrix& sInv = *fpRectScaleInv;
    s.SetElem(0, 0, 1.0);
    sInv.SetElem(0, 0, 1.0);
    for (int i = 1; i < a; ++i) {
        const std::size_t k = static_cast<std::size_t>(i - 1);
        s.SetElem(0, i, -factors[k] * centers[k]);
        sInv.SetElem(0, i, centers[k]);
        s.SetElem(i, i, factors[k]);
        sInv.SetElem(i, i, 1.0 / factors[k]);
    }
    return true;
}

bool GLMMAccumStats::ConstructScaleMatForOrdinal(const std::vector<double>& centers) {
    const int a = fNFixed;
    const int thresholds = fNCategories - 1;
    if (fpDiagScale == nullptr || thresholds < 1 || a < thresholds)
        return false;
    const std::vector<double>& factors = fpDiagScale->AsVectorConst();
    const std::size_t d = static_cast<std::size_t>(a - thresholds);
    if (factors.size() != d || centers.size() != d)
        return false;
    if (!ZeroSquare(fpRectScale, a) || !ZeroSquare(fpRectScaleInv, a))
        return false;
    ReVero_820::AkRectMatrix& s = *fpRectScale;
    ReVero_820::AkRectMatrix& sInv = *fpRectScaleInv;
    for (int i = 0; i < thresholds; ++i) {
        s.SetElem(i, i, 1.0);
        sInv.SetElem(i, i, 1.0);
        for (std::size_t k = 0; k < d; ++k) {
            const int column = thresholds + static_cast<int>(k);
            s.SetElem(i, column, factors[k] * centers[k]);
            sInv.SetElem(i, column, -centers[k]);
        }
    }
    for (std::size_t k = 0; k < d; ++k) {
        const int f = thresholds + static_cast<int>(k);
        s.SetElem(f, f, factors[k]);
        sInv.SetElem(f, f, 1.0 / factors[k]);
    }
    return true;
}

bool GLMMAccumStats::ConstructScaleMatForNominal() {
    const int copies = fNCategories - 1;
    if (!fbIsNominal || copies < 1)
        return false;
    if (fpDesignMatrix->GetSettings().GetInterceptUse()) {
        if (fpRectScale == nullptr)
            return false;
        if (fpRectScaleInv == nullptr)
            return true;
        ReVero_820::AkRectMatrix block;
        ReVero_820::AkRectMatrix blockInv;
        const bool repeated = fpRectScale->CreateBlockDiagonal(copies, block) &&
                              fpRectScaleInv->CreateBlockDiagonal(copies, blockInv);
        if (!repeated)
            return false;
        *fpRectScale = block;
        *fpRectScaleInv = blockInv;
    } else {
        if (fpDiagScale == nullptr)
            return false;
        const std::vector<double>& factors = fpDiagScale->AsVectorConst();
        const std::size_t perBlock = factors.size();
        const std::size_t p = static_cast<std::size_t>(fNFixed);
        if (perBlock == 0 || perBlock * static_cast<std::size_t>(copies) != p)
            return false;
        std::vector<double> repeated(p);
        for (std::size_t i = 0; i < p; ++i)
            repeated[i] = factors[i % perBlock];
        fpDiagScale = std::make_unique<ReVero_820::AkDiagMatrix>(repeated);
    }
    fScaleJacobian = std::pow(fScaleJacobian, static_cast<double>(copies));
    return true;
}

} // namespace AkGLMM_800

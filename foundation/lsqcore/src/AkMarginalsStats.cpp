// Means, standard errors, bounds, critical values and the profiles of AkMarginals.
#include "lsqcore/AkMarginals.h"

#include "lsqcore/AkLsqStatus.h"
#include "lsqcore/AkLsqSwitches.h"
#include "lsqcore/AkMultiCompareMarginals.h"
#include "lsqcore/AkPairwiseStepDown.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/dist/AkDistFun.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"

#include <algorithm>
#include <cmath>

namespace ReVero_820 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;

AkStatus AkMarginals::SetEmmeansTesting(const AkSymMatrix* covariance, const AkBitSet& redundant, double df,
                                        AkSatterthwaite* satterthwaite) {
    if (fStatus.IsError())
        return fStatus;
    if (covariance == nullptr || df < 0.0) {
        fStatus = AkStatus(AkLsqStatus::kBadRequest, false);
        return fStatus;
    }
    if (covariance->GetNRows() == fNParams && redundant.Size() >= fNParams) {
        fpPECovar = covariance;
        fDF = df;
        fCritical = ComputePercentile(fSettings.GetConfidenceLevel() * 0.5 + 0.5, df);
        fpModelTests = std::make_unique<AkModelTests>(fvEstimates, redundant, *covariance, df, nullptr);
        fpModelTests->SetTestType(fTestType);
        fpModelTests->SetPAdjustment(fvSpecs.empty() ? AkConst::PADJ_LSD : fvSpecs.front().GetPAdjust());
        fpModelTests->SetLinkFunction(fpLink.get());
        fpModelTests->SetConfidenceLevel(fSettings.GetConfidenceLevel());
        fTestL = AkRectMatrix();
        fContrastTestL = AkRectMatrix();
        fpSatterthwaite = satterthwaite;
    } else {
        fStatus = AkStatus(AkLsqStatus::kCovarianceMismatch, false);
    }
    return fStatus;
}

double AkMarginals::ComputePercentile(double p, double df) const {
    switch (fTestType) {
    case AkConst::TEST_WALD_F:
    case AkConst::TEST_T:
        return AkDistFun::IdfT(p, df > 0.0 ? df : fDF);
    case AkConst::TEST_CHI_SQUARE:
    case AkConst::TEST_CHI_SQUARE_T:
        return AkDistFun::IdfStdNorm(p);
    default:
        return AkMV::Missing();
    }
}

double AkMarginals::ComputePercentile() const {
    return ComputePercentile(fSettings.GetConfidenceLevel() * 0.5 + 0.5, fDF);
}

double AkMarginals::ComputePercentile(double df) const {
    return ComputePercentile(fSettings.GetConfidenceLevel() * 0.5 + 0.5, df);
}

double AkMarginals::ComputeAdjPercentile(AkConst::AkPAdjustMethod method, int k, double df) const {
    const double p = AkPairwiseAdjustedLevel(method, k, fSettings.GetConfidenceLevel());
    return AkMV::IsMissing(p) ? AkMV::Missing() : ComputePercentile(p, df);
}

bool AkMarginals::ComputeInverseMatrix(AkRectMatrix& m) const {
    if (!fpLink)
        return false;
    for (double& x : m.AsVector())
        x = fpLink->GetInverseValue(x, nullptr);
    return true;
}

AkStatus AkMarginals::GetEmmeansStats(int spec, const AkEmmeansSpec*& specOut, const AkRectMatrix*& lMatrix,
                                      std::vector<AkEmmeansStats>& stats) {
    AkStatus status = fStatus;
    specOut = nullptr;
    lMatrix = nullptr;
    stats.clear();
    if (status.IsError())
        return status;
    if (fpPECovar == nullptr)
        return AkStatus(AkLsqStatus::kBadRequest, false);
    if (spec < 0 || spec >= static_cast<int>(fvSpecs.size())) {
        AkStatus s(AkLsqStatus::kBadSpecIndex, false);
        s.SetDiscreteDatum(0, spec);
        s.SetDiscreteDatum(1, static_cast<long>(fvSpecs.size()) - 1);
        return s;
    }
    status = SetEmmeansData(spec);
    if (status.IsError())
        return status;
    const AkRectMatrix& l = *fRequest.fpEMLMatrix;
    if (bDisplayLMatrix.load()) {
        AkDisplay_820::DisplayI("Emmeans L matrix for spec", spec);
        l.Display();
        AkDisplay_820::DisplayDV("Parameter Estimates", fvEstimates, false);
    }
    const int rows = l.GetNRows();
    stats.assign(static_cast<std::size_t>(rows), AkEmmeansStats());
    fvRowDF.assign(static_cast<std::size_t>(rows), fDF);
    if (fpSatterthwaite != nullptr)
        fpSatterthwaite->ComputeDF4FixedOverallNIndiv(l, fvEstimates, fvRowDF);
    const double conf = fSettings.GetConfidenceLevel();
    const bool original = fvSpecs[spec].GetEmmScaleType() == AkConst::EMM_SCALE_ORIGINAL;
    std::vector<double> lr;
    for (int r = 0; r < rows; ++r) {
        l.GetRow(r, lr);
        double eta = 0.0;
        for (int j = 0; j < fNParams; ++j)
            eta += lr[j] * fvEstimates[j];
        double v = fpPECovar->ComputeVSV(lr);
        if (!AkMV::IsMissing(v) && v < 0.0)
            v = 0.0;
        const double c = fpSatterthwaite == nullptr
                             ? fCritical
                             : ComputePercentile(conf * 0.5 + 0.5, r < static_cast<int>(fvRowDF.size())
                                                                        ? fvRowDF[r]
                                                                        : AkMV::Missing());
        AkEmmeansStats& s = stats[r];
        s.categories = fRequest.fvCellCats[r];
        if (original) {
            const double seEta = AkMV::IsMissing(v) ? AkMV::Missing() : std::sqrt(v);
            const double mean = fpLink ? fpLink->GetInverseValue(eta, nullptr) : AkMV::Missing();
            double dmu = AkMV::Missing();
            if (!AkMV::IsMissing(mean)) {
                const double d = fpLink->Get1stDerivativeValue(mean, nullptr);
                if (d != 0.0 && !AkMV::IsMissing(d))
                    dmu = 1.0 / d;
            }
            double varMu = AkMV::IsMissing(dmu) || AkMV::IsMissing(v) ? AkMV::Missing() : v * dmu * dmu;
            if (!AkMV::IsMissing(varMu) && varMu < 0.0)
                varMu = 0.0;
            const double se = AkMV::IsMissing(varMu) ? AkMV::Missing() : std::sqrt(varMu);
            s.mean = mean;
            s.standardError = se;
            if (!AkMV::IsMissing(se) && !AkMV::IsMissing(c) && !AkMV::IsMissing(seEta)) {
                const double h = seEta * c;
                const double y1 = fpLink->GetInverseValue(eta - h, nullptr);
                const double y2 = fpLink->GetInverseValue(eta + h, nullptr);
                if (!AkMV::IsMissing(y1) && !AkMV::IsMissing(y2)) {
                    s.lower = std::min(y1, y2);
                    s.upper = std::max(y1, y2);
                }
            }
        } else {
            const double se = AkMV::IsMissing(v) ? AkMV::Missing() : std::sqrt(v);
            s.mean = eta;
            s.standardError = se;
            if (!AkMV::IsMissing(se) && !AkMV::IsMissing(c)) {
                s.lower = eta - se * c;
                s.upper = eta + se * c;
            }
        }
    }
    specOut = &fvSpecs[spec];
    lMatrix = fRequest.fpEMLMatrix.get();
    return status;
}

void AkMarginals::SetCompleteLMatrix4Factor(int position) {
    DropMultiCompare();
    ForgetCurrentSpec();
    std::vector<double> c;
    ComputeCovarExpressions(-1, c);
    const std::vector<int>& categories = fvFactorCategories[position];
    const int rows = static_cast<int>(categories.size());
    fRequest.fpEMLMatrix->SetNRowsCols(rows, fNParams, true);
    fRequest.fvCellCats.assign(static_cast<std::size_t>(rows), std::vector<int>());
    const int nEffects = static_cast<int>(fvEffects.size());
    std::vector<int> fixed(1, position);
    std::vector<AkCombinations> effectCombinations(static_cast<std::size_t>(nEffects));
    std::vector<char> usable(static_cast<std::size_t>(nEffects), 0);
    for (int e = fFirstEffect; e < nEffects; ++e) {
        std::vector<int> vary = fvEffectFactors[e];
        usable[e] = effectCombinations[e].Set(&fvFactorCategories, vary, fixed) ? 1 : 0;
    }
    std::vector<int> values(static_cast<std::size_t>(fNFactors), 0);
    for (int r = 0; r < rows; ++r) {
        if (fCancel.IsCancel()) {
            fStatus = AkStatus(AkLsqStatus::kCancelled, false);
            return;
        }
        values[position] = categories[r];
        FillCellRow(fRequest.fpEMLMatrix->GetRowPtr(r), c, effectCombinations, usable, values);
        fRequest.fvCellCats[r].assign(1, categories[r]);
    }
}

AkStatus AkMarginals::GetFactorEmmeans(int factorIndex, const AkRectMatrix*& lMatrix, std::vector<double>& means) {
    lMatrix = nullptr;
    means.clear();
    if (fStatus.IsError())
        return fStatus;
    const int position = FactorPosition(factorIndex);
    if (position < 0) {
        AkStatus s(AkLsqStatus::kBadSpecIndex, false);
        s.SetDiscreteDatum(0, factorIndex);
        s.SetDiscreteDatum(1, static_cast<long>(fvLocalIndex.size()) - 1);
        return s;
    }
    const std::vector<int>& categories = fvFactorCategories[position];
    if (fbComplete) {
        SetCompleteLMatrix4Factor(position);
        if (fStatus.IsError())
            return fStatus;
    } else {
        fRequest.fCurrentSpec = -1;
        fRequest.fvCellCats.clear();
        fRequest.fNTests = 0;
        fRequest.fpEMLMatrix->SetNRowsCols(0, fNParams, true);
    }
    lMatrix = fRequest.fpEMLMatrix.get();
    if (categories.empty())
        return fStatus;
    means.assign(static_cast<std::size_t>(categories.back()) + 1, AkMV::Missing());
    const AkRectMatrix& l = *fRequest.fpEMLMatrix;
    for (int r = 0; r < l.GetNRows(); ++r) {
        const double* row = l.GetRowPtr(r);
        double eta = 0.0;
        for (int j = 0; j < fNParams; ++j)
            eta += row[j] * fvEstimates[j];
        means[categories[r]] = eta;
    }
    return fStatus;
}

void AkMarginals::SetEmmeansData4Covar(int covariate, const std::vector<double>& values) {
    DropMultiCompare();
    ForgetCurrentSpec();
    const int n = static_cast<int>(values.size());
    const int nEffects = static_cast<int>(fvEffects.size());
    fRequest.fpEMLMatrix->SetNRowsCols(n, fNParams, true);
    std::vector<double> base(static_cast<std::size_t>(nEffects), 1.0);
    std::vector<int> power(static_cast<std::size_t>(nEffects), 0);
    std::vector<double> nCombinations(static_cast<std::size_t>(nEffects), 1.0);
    for (int e = 0; e < nEffects; ++e) {
        const std::vector<int> covariates = fvEffects[e].GetCovariates();
        const std::vector<int> powers = fvEffects[e].GetCovMultiplicities();
        for (std::size_t k = 0; k < covariates.size(); ++k) {
            const int m = k < powers.size() ? powers[k] : 1;
            if (covariates[k] == covariate) {
                power[e] = m;
                continue;
            }
            const double mean = covariates[k] >= 0 && covariates[k] < static_cast<int>(fvCovMeansByIndex.size())
                                    ? fvCovMeansByIndex[covariates[k]]
                                    : 0.0;
            for (int i = 0; i < m; ++i)
                base[e] *= mean;
        }
        for (int pos : fvEffectFactors[e])
            nCombinations[e] *= pos >= 0 ? static_cast<double>(fvFactorCategories[pos].size()) : 0.0;
    }
    for (int i = 0; i < n; ++i) {
        if (fCancel.IsCancel()) {
            fStatus = AkStatus(AkLsqStatus::kCancelled, false);
            return;
        }
        double* row = fRequest.fpEMLMatrix->GetRowPtr(i);
        if (fSettings.GetInterceptUse() && fNParams > 0)
            row[0] = 1.0;
        for (int e = 0; e < nEffects; ++e) {
            double w = base[e];
            for (int k = 0; k < power[e]; ++k)
                w *= values[i];
            int first = 0, count = 0;
            if (!fDesign.GetParamsForEffect(e, first, count) || !(nCombinations[e] > 0.0))
                continue;
            for (int j = first; j < first + count && j < fNParams; ++j)
                row[j] = w / nCombinations[e];
        }
    }
}

AkStatus AkMarginals::GetCovarEmmeans(int covariateIndex, double lower, double upper, int n,
                                      const AkRectMatrix*& lMatrix, std::vector<double>& values,
                                      std::vector<double>& means) {
    values.clear();
    means.clear();
    lMatrix = nullptr;
    if (!(lower < upper) || n < 2 || covariateIndex < 0)
        return AkStatus(AkLsqStatus::kBadRequest, false);
    values.assign(static_cast<std::size_t>(n), lower);
    const double step = (upper - lower) / (n - 1);
    for (int i = 1; i < n; ++i)
        values[i] = values[i - 1] + step;
    means.assign(static_cast<std::size_t>(n), 0.0);
    if (fStatus.IsError())
        return fStatus;
    SetEmmeansData4Covar(covariateIndex, values);
    if (fStatus.IsError())
        return fStatus;
    lMatrix = fRequest.fpEMLMatrix.get();
    for (int i = 0; i < n; ++i) {
        const double* row = fRequest.fpEMLMatrix->GetRowPtr(i);
        double eta = 0.0;
        for (int j = 0; j < fNParams; ++j)
            eta += row[j] * fvEstimates[j];
        means[i] = eta;
    }
    return fStatus;
}

} // namespace ReVero_820

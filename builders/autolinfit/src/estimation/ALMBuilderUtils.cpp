#include "autolinfit/estimation/ALMBuilderUtils.h"

#include "autolinfit/settings/ALMStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace AkALM_820 {

using AkCommon_820::AkStatus;
using ALMConst_820::ValueStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

namespace {

inline std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

} // namespace

ALMBuilderUtils::ALMBuilderUtils(const ALMSettings& settings, double n, const std::vector<int>& firstParams,
                                 const std::vector<int>& paramCounts, const AkSymMatrix* xp,
                                 const std::vector<double>* means, int b)
    : fpSettings(&settings),
      fpXProds(xp),
      fSST(xp != nullptr && xp->GetNRows() > b ? xp->GetElem(b, b) : AkCommon_820::AkMV::kMissing),
      fpMeans(means),
      fIntercept(settings.GetInterceptUse() ? 1 : 0),
      fNParams(b),
      fvFirstParams(firstParams),
      fvParamCounts(paramCounts),
      fNEffects(static_cast<int>(paramCounts.size())),
      fN(n),
      fCriterion(settings.GetSelectCriterion()),
      fTol(settings.GetTolerance()),
      fCriteria(n, settings.GetInterceptUse() ? 1 : 0, settings.GetTolerance()) {}

void ALMBuilderUtils::SetSomeValsToComputeASE(const AkSymMatrix* testXP, const std::vector<double>& testXy,
                                              double testYY) {
    fpTestXProds = testXP;
    fvTestXy = testXy;
    fTestYY = testYY;
}

AkStatus ALMBuilderUtils::GetBeta(int p, const AkBitSet& effects, const AkBitSet* swept, const AkSymMatrix* M,
                                  std::vector<double>& out) const {
    if (swept == nullptr || M == nullptr || fpXProds == nullptr || fpMeans == nullptr || p < 0 ||
        M->GetNRows() <= p || effects.Size() > fNEffects)
        return ALMStatus::Error(ALMStatus::kInternalError);
    out.assign(U(fNParams), 0.0);
    for (int e = 0; e < effects.Size(); ++e) {
        if (!effects.IsIn(e))
            continue;
        const int first = fvFirstParams[U(e)];
        for (int d = first; d < first + fvParamCounts[U(e)]; ++d) {
            if (!swept->IsIn(d - fIntercept))
                continue;
            const double xdd = fpXProds->GetElem(d, d);
            if (xdd != 0.0)
                out[U(d)] = std::sqrt(fSST / xdd) * M->GetElem(d - fIntercept, p);
        }
    }
    if (fIntercept == 1)
        out[0] = GetIntercept(effects, *swept, out);
    return AkStatus();
}

double ALMBuilderUtils::GetIntercept(const AkBitSet& effects, const AkBitSet& swept,
                                     const std::vector<double>& coefficients) const {
    if (fIntercept == 0 || fpMeans == nullptr)
        return 0.0;
    const std::vector<double>& means = *fpMeans;
    double fitted = 0.0;
    for (int e = 0; e < effects.Size() && e < fNEffects; ++e) {
        if (!effects.IsIn(e))
            continue;
        const int first = fvFirstParams[U(e)];
        for (int d = first; d < first + fvParamCounts[U(e)]; ++d) {
            if (swept.IsIn(d - fIntercept))
                fitted += means[U(d)] * coefficients[U(d)];
        }
    }
    return means[U(fNParams)] - fitted;
}

std::pair<double, double> ALMBuilderUtils::ComputeOneEffCriterion(int a, int b, double c, double d, bool enter,
                                                                  const std::vector<double>& coefficients,
                                                                  ValueStatus& status) const {
    const double ase = fCriterion == ALMConst_820::kASE ? ComputeASE(coefficients) : AkCommon_820::AkMV::kMissing;
    return fCriteria.OneEffCriterion(fCriterion, a, b, c, d, fSST, enter, ase, status);
}

double ALMBuilderUtils::ComputeAdjR2(double s, double r, ValueStatus& status) const {
    return fCriteria.AdjR2(s + fIntercept, r, status);
}

double ALMBuilderUtils::ComputeAICC(double s, double r, ValueStatus& status) const {
    return fCriteria.AICC(s + fIntercept, r, fSST, status);
}

double ALMBuilderUtils::ComputeASE(const std::vector<double>& coefficients) const {
    return ALMCriteria::ASE(fpTestXProds, fvTestXy, fTestYY, coefficients);
}

std::pair<double, double> ALMBuilderUtils::ComputeOneEffFStats(int a, double b, double c, double d, bool enter,
                                                               ValueStatus& status) const {
    return fCriteria.OneEffFStats(a, b, c, d, enter, status);
}

bool ALMBuilderUtils::UpdateMatrixRAndFlags(int effect, AkBitSet& effects, AkBitSet& swept, AkBitSet& exclusion,
                                            AkSymMatrix& M) const {
    const bool wasIn = effects.IsIn(effect);
    effects.Set(effect, !wasIn);
    const int first = fvFirstParams[U(effect)];
    const int count = fvParamCounts[U(effect)];
    std::vector<int> pivots;
    for (int d = first; d < first + count; ++d) {
        if (swept.IsIn(d - fIntercept) == wasIn)
            pivots.push_back(d - fIntercept);
    }
    M.SweepOnSelected(pivots, fTol, swept, false, nullptr);
    for (int d = first; d < first + count; ++d)
        exclusion.Set(d, !swept.IsIn(d - fIntercept));
    return true;
}

bool ALMBuilderUtils::StepSubsetSearch(int effect, ALMSubsetSearchState& state) const {
    std::vector<int>& pending = state.pending;
    const auto waiting = std::find(pending.begin(), pending.end(), effect);
    if (waiting != pending.end()) {
        // Its toggle takes it out of the enumeration's model; the real model does not change.
        pending.erase(waiting);
        return false;
    }

    AkSymMatrix& R = state.matrix;
    std::vector<int>& pivots = state.pivots;
    const int first = fvFirstParams[U(effect)];
    const int count = fvParamCounts[U(effect)];
    pivots.clear();
    const bool leaving = state.effects.IsIn(effect);
    for (int d = first; d < first + count; ++d) {
        const int k = d - fIntercept;
        if (leaving ? state.swept.IsIn(k) : std::fabs(R.GetElem(k, k)) >= fTol)
            pivots.push_back(k);
    }
    if (pivots.empty() && !(leaving && !pending.empty())) {
        pending.push_back(effect);
        state.deferred = true;
        return false;
    }

    SweepListed(state);
    state.effects.Set(effect, !leaving);

    if (leaving && !pending.empty()) {
        // The first pending effect joins with its parameters that are no longer aliased now
        // that the leaving effect is out; one still aliased with the model would be swept on a
        // pivot of rounding noise and ruin R for every later step.
        const int joining = pending.front();
        const int jFirst = fvFirstParams[U(joining)];
        pivots.clear();
        for (int d = jFirst; d < jFirst + fvParamCounts[U(joining)]; ++d) {
            const int k = d - fIntercept;
            if (std::fabs(R.GetElem(k, k)) >= fTol)
                pivots.push_back(k);
        }
        if (!pivots.empty()) {
            SweepListed(state);
            state.effects.Set(joining, true);
            pending.erase(pending.begin());
        }
    }
    return true;
}

void ALMBuilderUtils::SweepListed(ALMSubsetSearchState& state) const {
    // The pivots are judged against the diagonal as it was before they were swept.
    state.matrix.GetDiagonal(state.diagonal);
    state.matrix.SweepOnSelected(state.pivots, fTol, state.swept, false, state.diagonal.data());
    for (int k : state.pivots)
        state.exclusion.Set(k + fIntercept, !state.swept.IsIn(k));
}

bool ALMBuilderUtils::EvaluateSubset(ALMConst_820::SelectCriterion criterion, int p, const ALMSubsetSearchState& state,
                                     std::vector<double>& coefficients, double& value, ValueStatus& status) const {
    status = ALMConst_820::kValidValue;
    // Only the average squared error needs the coefficients; the other criteria read the
    // residual fraction, and the coefficients of a model to keep are read out when it is kept.
    if (criterion == ALMConst_820::kASE && !GetBeta(p, state.effects, &state.swept, &state.matrix, coefficients).IsOK()) {
        status = ALMConst_820::kSysmis;
        value = AkCommon_820::AkMV::kMissing;
        return false;
    }
    const double s = static_cast<double>(state.swept.InSet());
    const double r = state.matrix.GetElem(p, p);
    switch (criterion) {
    case ALMConst_820::kASE:
        value = ComputeASE(coefficients);
        break;
    case ALMConst_820::kARS:
        value = ComputeAdjR2(s, r, status);
        break;
    case ALMConst_820::kAICC:
        value = ComputeAICC(s, r, status);
        break;
    default:
        status = ALMConst_820::kSysmis;
        value = AkCommon_820::AkMV::kMissing;
        break;
    }
    if (status == ALMConst_820::kSysmis || status == ALMConst_820::kPosInfinity)
        return false;
    return !(status == ALMConst_820::kNegInfinity && criterion == ALMConst_820::kARS);
}

bool ALMBuilderUtils::RecordSubset(ALMConst_820::SelectCriterion criterion, int p, const ALMSubsetSearchState& state,
                                   int scanStart, std::vector<double>& coefficients, ALMModelInfo& record,
                                   ALMModelManager& manager) const {
    double value = 0.0;
    ValueStatus status = ALMConst_820::kValidValue;
    if (!EvaluateSubset(criterion, p, state, coefficients, value, status))
        return false;
    record.SetEffects(state.effects);
    record.SetCriterionValue(value);
    record.SetExclusionFlags(state.exclusion);
    record.SetRSquare(1.0 - state.matrix.GetElem(p, p));
    record.SetScanStart(scanStart);
    // Most models of a search fall outside the kept N: their coefficients are not read out.
    if (!manager.WouldAdd(record))
        return true;
    if (criterion != ALMConst_820::kASE && !GetBeta(p, state.effects, &state.swept, &state.matrix, coefficients).IsOK())
        return false;
    record.SetCoefficients(coefficients);
    manager.AddModel(record);
    return true;
}

void ALMBuilderUtils::GetIndicesEffSelected(const AkBitSet& set, std::vector<int>& out) const {
    out.clear();
    for (int e = 0; e < fNEffects; ++e) {
        if (set.IsIn(e))
            out.push_back(e);
    }
}

void ALMBuilderUtils::TransferALMANOVAToAkRegANOVA(ReVero_820::AkRegANOVA& out, const ALMANOVA& in) const {
    out.modelSS = in.regressionSS;
    out.modelDF = in.regressionDF;
    out.modelMS = in.regressionMS;
    out.F = in.fStatistic;
    out.pValue = in.fSignificance;
    out.errorSS = in.residualSS;
    out.errorDF = in.residualDF;
    out.errorMS = in.residualMS;
    out.totalSS = in.totalSS;
    out.totalDF = in.totalDF;
}

void ALMBuilderUtils::DisplayModelEffsAndBeta(const AkBitSet& effects, const std::vector<double>& beta) const {
    DisplayEffectsAndBeta(fIntercept, effects, beta);
}

void ALMBuilderUtils::DisplayEffectsAndBeta(int intercept, const AkBitSet& effects, const std::vector<double>& beta) {
    AkDisplay_820::DisplayText(1, "Selected Effects :");
    if (intercept == 1)
        AkDisplay_820::DisplayText(1, " Intercept ");
    effects.Display();
    AkDisplay_820::DisplayDV(" The Beta", beta, false);
}

void ALMBuilderUtils::Display() const {
    AkDisplay_820::DisplayText(1, "ALMBuilderUtils display begin.");
    AkDisplay_820::DisplayText(1, "ALMBuilderUtils display end.");
}

} // namespace AkALM_820

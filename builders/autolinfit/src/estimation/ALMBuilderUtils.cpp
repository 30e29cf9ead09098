/*
 * Supplies the numeric steps of a linear model search over one target: moving an effect in or out
 * by sweeping a symmetric matrix, reading the criterion off the swept matrix and turning its
 * target column into coefficients. Design parameter d sits at matrix row d minus the intercept
 * flag, and the target has its own row p, whose diagonal holds the residual fraction. In a subset
 * search StepSubsetSearch changes the state, then RecordSubset ranks it through EvaluateSubset and
 * reads coefficients for a model that will be kept. The average squared error also needs the test
 * data given to SetSomeValsToComputeASE.
 */
#include "autolinfit/estimation/ALMBuilderUtils.h"

#include "autolinfit/estimation/ALMSubsetEnumeration.h"
#include "autolinfit/settings/ALMStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include "ALMSubsetStep.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace AkALM_820 {

using AkCommon_820::AkStatus;
using ALMConst_820::ValueStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

namespace {

// A negative index would wrap to a huge value, so callers pass indices that are already known to
// be zero or more.
inline std::size_t U(int i) {
    return static_cast<std::size_t>(i);
}

// The relative margin of the corrected AIC's residual bound: a residual fraction that far above
// the bound gives a value at least n * 1e-9 above the last-ranked one, beyond any rounding.
constexpr double kResidualBoundMargin = 1e-9;

} // namespace

// Index b is the target's place in the cross-products and also the number of design parameters
// before it, so the total sum of squares is element (b, b). It is marked missing when the matrix
// is null or has no such row. The settings, cross-products and means are kept as pointers and must
// outlive this object.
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
    // The matrix is held by pointer, so it has to stay alive for as long as the average squared
    // error is computed.
    fpTestXProds = testXP;
    fvTestXy = testXy;
    fTestYY = testYY;
}

// Rescales the swept target column to the units of the data: with a total sum of squares of 400, a
// parameter cross-product of 100 and an entry of 0.5, the coefficient is sqrt(400 / 100) * 0.5 =
// 1. On an error the output is left as it was.
AkStatus ALMBuilderUtils::GetBeta(int p, const AkBitSet& effects, const AkBitSet* swept, const AkSymMatrix* M,
                                  std::vector<double>& out) const {
    if (swept == nullptr || M == nullptr || fpXProds == nullptr || fpMeans == nullptr || p < 0 ||
        M->GetNRows() <= p || effects.Size() > fNEffects)
        return ALMStatus::Error(ALMStatus::kInternalError);
    // Parameters of absent effects, unswept parameters and those with a zero cross-product keep
    // this 0.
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
    // The intercept is worked out from the slopes, so it has to come after the loop has filled
    // them.
    if (fIntercept == 1)
        out[0] = GetIntercept(effects, *swept, out);
    return AkStatus();
}

// The fitted plane passes through the means: with a target mean of 10 and one swept parameter of
// mean 4 and coefficient 2, the intercept is 10 - 8 = 2. The target mean follows the parameter
// means, at index fNParams.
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
    // The coefficients are read under this one criterion; under the others the error is passed on
    // as missing.
    const double ase = fCriterion == ALMConst_820::kASE ? ComputeASE(coefficients) : AkCommon_820::AkMV::kMissing;
    return fCriteria.OneEffCriterion(fCriterion, a, b, c, d, fSST, enter, ase, status);
}

// The count s leaves out the intercept, which is added here: 3 swept parameters in a model with an
// intercept are passed on as 4.
double ALMBuilderUtils::ComputeAdjR2(double s, double r, ValueStatus& status) const {
    return fCriteria.AdjR2(s + fIntercept, r, status);
}

double ALMBuilderUtils::ComputeAICC(double s, double r, ValueStatus& status) const {
    return fCriteria.AICC(s + fIntercept, r, fSST, status);
}

// Works on the values stored by SetSomeValsToComputeASE, so that call has to come first.
double ALMBuilderUtils::ComputeASE(const std::vector<double>& coefficients) const {
    return ALMCriteria::ASE(fpTestXProds, fvTestXy, fTestYY, coefficients);
}

std::pair<double, double> ALMBuilderUtils::ComputeOneEffFStats(int a, double b, double c, double d, bool enter,
                                                               ValueStatus& status) const {
    return fCriteria.OneEffFStats(a, b, c, d, enter, status);
}

// Toggles the effect. With an intercept, an effect whose first parameter is 3 and which has 2
// parameters uses pivots 2 and 3, while its exclusion flags are 3 and 4.
bool ALMBuilderUtils::UpdateMatrixRAndFlags(int effect, AkBitSet& effects, AkBitSet& swept, AkBitSet& exclusion,
                                            AkSymMatrix& M) const {
    const bool wasIn = effects.IsIn(effect);
    effects.Set(effect, !wasIn);
    const int first = fvFirstParams[U(effect)];
    const int count = fvParamCounts[U(effect)];
    std::vector<int> pivots;
    for (int d = first; d < first + count; ++d) {
        // An entering effect collects its unswept parameters and a leaving one its swept
        // parameters, so a parameter that was never swept in is not swept on the way out.
        if (swept.IsIn(d - fIntercept) == wasIn)
            pivots.push_back(d - fIntercept);
    }
    M.SweepOnSelected(pivots, fTol, swept, false, nullptr);
    // The flags are taken from the swept set after the sweep, so a pivot that was not accepted
    // ends up marked as excluded.
    for (int d = first; d < first + count; ++d)
        exclusion.Set(d, !swept.IsIn(d - fIntercept));
    return true;
}

namespace {

// The rows of the step routine over the whole matrix of a search state: every row is current.
class WholeMatrixRows {
public:
    WholeMatrixRows(AkSymMatrix& matrix, std::vector<double>& diagonal, double tol)
        : fMatrix(matrix), fDiagonal(diagonal), fTol(tol) {}
    void Prepare(int, int) {}
    double Diag(int k) const { return fMatrix.GetElem(k, k); }
    void Sweep(const std::vector<int>& pivots, AkBitSet& swept) {
        // The pivots are judged against the diagonal as it was before they were swept: one
        // pivot reads it in place (a null reference), a longer list from a copy.
        const double* ref = nullptr;
        if (pivots.size() > 1) {
            fMatrix.GetDiagonal(fDiagonal);
            ref = fDiagonal.data();
        }
        for (int k : pivots)
            fMatrix.Sweep(k, fTol, ref, swept, false);
    }
    void Swept() {}

private:
    AkSymMatrix& fMatrix;
    // Scratch space owned by the search state, so repeated steps can reuse the same buffer.
    std::vector<double>& fDiagonal;
    double fTol;
};

} // namespace

// The tables point into this object's own vectors and must not be used after it is gone.
subsetstep::Tables ALMBuilderUtils::StepTables() const {
    return subsetstep::Tables{&fvFirstParams, &fvParamCounts, fIntercept, fTol};
}

// The row adapter holds references to the state's matrix and diagonal buffer, so the step changes
// the caller's state in place.
bool ALMBuilderUtils::StepSubsetSearch(int effect, ALMSubsetSearchState& state) const {
    WholeMatrixRows rows(state.matrix, state.diagonal, fTol);
    return subsetstep::Step(StepTables(), effect, state, rows);
}

// Returns false when the value cannot be ranked: missing, positive infinity, or negative infinity
// under the adjusted R-square, where larger is better. Negative infinity under the other criteria
// is accepted, as smaller is better there.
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
    // A negative sweptCount means that no running count is available, and the bits are counted
    // instead.
    const double s = static_cast<double>(state.sweptCount >= 0 ? state.sweptCount : state.swept.InSet());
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

// For the adjusted R-square the tie tolerance is taken off the last kept value and for the
// corrected AIC it is added, so both bounds move towards accepting more models. The margin grows
// with the distance from 1: a last value of 0.8 gives 1e-9, a last value of -4 gives 5e-9.
double ALMBuilderUtils::ResidualBound(ALMConst_820::SelectCriterion criterion, int s, double last) const {
    // Most models of a search rank below the kept N on their value alone, which is read off
    // the residual fraction against a bound derived once per last-ranked value and parameter
    // count (under the corrected AIC without the logarithm); a margin far above the rounding
    // of either side leaves every model near the bound to the exact comparison. The adjusted
    // R-square, which is kept when larger, falls as the residual grows.
    if (criterion == ALMConst_820::kARS)
        return fCriteria.AdjR2ResidualBelow(s + fIntercept, last - ReVero_820::kTopNTieTolerance,
                                            kResidualBoundMargin * std::max(1.0, std::fabs(1.0 - last))) *
               (1.0 + kResidualBoundMargin);
    return fCriteria.AICCResidualAt(s + fIntercept, fSST, last + ReVero_820::kTopNTieTolerance) *
           (1.0 + kResidualBoundMargin);
}

// The tests run from cheap to costly and leave at the first one that rules the model out. A model
// that merely ranks too low returns true; false means that its criterion or its coefficients could
// not be obtained.
bool ALMBuilderUtils::RecordSubset(ALMConst_820::SelectCriterion criterion, int p, const ALMSubsetSearchState& state,
                                   int scanStart, std::vector<double>& coefficients, ALMModelInfo& record,
                                   ALMModelManager& manager, ALMSubsetEnumeration* lagging) const {
    if (RanksBelowKept(criterion, p, state, manager))
        return true;
    double value = 0.0;
    ValueStatus status = ALMConst_820::kValidValue;
    if (!EvaluateSubset(criterion, p, state, coefficients, value, status))
        return false;
    // Their records are not built.
    if (!manager.CanKeepValue(value))
        return true;
    // The record is the caller's and is filled again for each candidate that gets this far. Its
    // coefficients are replaced last, so a model turned down by WouldAdd leaves the earlier ones
    // in place.
    record.SetEffects(state.effects);
    record.SetCriterionValue(value);
    record.SetExclusionFlags(state.exclusion);
    // The target diagonal is the unexplained share, so 0.25 there gives an R-square of 0.75.
    record.SetRSquare(1.0 - state.matrix.GetElem(p, p));
    record.SetScanStart(scanStart);
    // Most models of a search fall outside the kept N: their coefficients are not read out.
    if (!manager.WouldAdd(record))
        return true;
    // This has to precede GetBeta, which reads the target column of the matrix.
    if (lagging != nullptr)
        lagging->Settle();
    // Under the average squared error EvaluateSubset has already filled the coefficients.
    if (criterion != ALMConst_820::kASE && !GetBeta(p, state.effects, &state.swept, &state.matrix, coefficients).IsOK())
        return false;
    record.SetCoefficients(coefficients);
    manager.AddModel(record);
    return true;
}

// The indices come out in ascending order, and whatever the output held before is dropped.
void ALMBuilderUtils::GetIndicesEffSelected(const AkBitSet& set, std::vector<int>& out) const {
    out.clear();
    for (int e = 0; e < fNEffects; ++e) {
        if (set.IsIn(e))
            out.push_back(e);
    }
}

// Values go over one to one with no recalculation, so a statistic marked missing stays marked.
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

// Takes the intercept flag as an argument and reads no member, so it needs no builder state.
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

/*
 * Holds the state and the helpers that the optimizers share: current and last estimates, scale, k,
 * gradient, Hessian with its inverse, and the redundancy sets. The constructor copies starting
 * values from the design matrix's settings and data statistics. ComputeHInverseS inverts the
 * Hessian through ComputeInverse, compares the redundancy it finds with the reference set, and can
 * solve for the next step; ZeroOutRedunPars then clears the redundant estimates. The remaining
 * methods hand state to another optimizer or answer queries on parameters and effects.
 */
#include "genlinfit/GZLOptimizer.h"

#include "statbase/core/AkMV.h"

#include <cmath>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;

namespace {
constexpr double kTwoToMinus52 = 2.220446049250313e-16;
} // namespace

// The settings reference is initialised first because later members read it. A negative parameter
// count gives empty vectors, and a reporter exists from the start only with a listener.
GZLOptimizer::GZLOptimizer(GZLDesignMatrix& dm)
    : fSettings(dm.GetSettings()),
      fpCancel(fSettings.GetCancelPointer()),
      fpListener(fSettings.GetIterProgressListener()),
      fpReporter(fpListener != nullptr ? std::make_unique<GZLReporter>() : nullptr),
      fNParams(dm.GetParamSize()),
      fvEstimates(static_cast<std::size_t>(std::max(fNParams, 0)), 0.0),
      fvLastEstimates(static_cast<std::size_t>(std::max(fNParams, 0)), 0.0),
      fScale(fSettings.GetScaleValue()),
      fLastScale(fSettings.GetScaleValue()),
      fK(fSettings.GetDistParam()),
      fLastK(fSettings.GetDistParam()),
      fDependentMean(dm.GetDataStats().GetDependentStat().mean),
      fDesignMatrix(dm),
      fbSingularHessian(false),
      fbModelBuilt(false),
      fScaleMethod(static_cast<int>(fSettings.GetScaleType())),
      fIterations(0),
      fbConverged(false),
      fStoppingCriterion(0),
      fbBadCases(false),
      fInitPhi(AkMV::Missing()),
      fInitK(AkMV::Missing()),
      fbRedundantPhiOrK(false),
      fbPerfectFit(false) {
    for (const auto& stat : dm.GetDataStats().GetCovariateStats())
        fvCovariateMeans.push_back(stat.mean);
}

GZLOptimizer::~GZLOptimizer() = default;

// Inverts h by Cholesky with redundancy detection against reference diagonals. A set bit in
// aliased means the parameter is kept, despite the name. Off-diagonal roundoff is cleaned with n *
// 2^-52, about 2.2e-15 for n = 10.
int GZLOptimizer::ComputeInverse(const AkSymMatrix& h, AkSymMatrix& inverse, AkBitSet& aliased) const {
    const double tol = fSettings.GetTolerance();
    const int n = h.GetNRows();
    std::vector<double> ref;
    if (n > 1)
        h.GetNCheckDiagonal(ref, tol, 0.0);
    else
        h.GetDiagonal(ref);
    aliased = AkBitSet(n);
    const int rank = h.CholInverse(ref, tol, inverse, aliased);
    inverse.ZeroOutNonDiag(n * kTwoToMinus52);
    return rank;
}

int GZLOptimizer::ComputeHInverseS(bool step) {
    fHessianInv.SetNRows(fHessian.GetNRows(), true);
    AkBitSet fresh;
    const int rank = ComputeInverse(fHessian, fHessianInv, fresh);
    // The first inversion defines the reference; a later one that newly drops a regression
    // parameter marks the Hessian singular.
    if (fReferenceAliased.Size() == 0)
        fReferenceAliased = fresh;
    else if (fReferenceAliased.IsNewFalse(fresh, fNParams))
        fbSingularHessian = true;
    if (fInitHessianAliased.Size() == 0)
        fInitHessianAliased = fresh;
    fLatestAliased = fresh;
    if (step)
        fHessianInv.ComputeSV(fvGradient, fvStep);
    return rank;
}

// Flips both matrices together so they stay inverses of one another. The negated test also skips a
// NaN scale.
void GZLOptimizer::ChangeHessianSign() {
    if (fStatus.IsError() || !(fScale > 0.0))
        return;
    fHessian.ChangeSign();
    fHessianInv.ChangeSign();
}

// Does nothing when the chosen set is shorter than the estimates, so an unset set cannot erase
// them.
void GZLOptimizer::ZeroOutRedunPars(bool reference) {
    const AkBitSet& set = reference ? fReferenceAliased : fLatestAliased;
    if (fvEstimates.empty() || set.Size() < static_cast<int>(fvEstimates.size()))
        return;
    for (std::size_t i = 0; i < fvEstimates.size(); ++i)
        if (!set.IsIn(static_cast<int>(i)))
            fvEstimates[i] = 0.0;
}

void GZLOptimizer::CopyInitStats(const GZLOptimizer& other) {
    fvInitParams = other.fvInitParams;
    fInitPhi = other.fInitPhi;
    fInitK = other.fInitK;
    fbRedundantPhiOrK = other.fbRedundantPhiOrK;
    fReferenceAliased = other.fReferenceAliased;
    fInitHessianAliased = other.fInitHessianAliased;
    fInitHessian = other.fInitHessian;
    // A deep copy, so both optimizers own their matrix.
    fpXXExtended.reset(other.fpXXExtended ? new AkSymMatrix(*other.fpXXExtended) : nullptr);
}

AkCommon_820::ProgressListener* GZLOptimizer::ChangeProgressListener(AkCommon_820::ProgressListener* listener) {
    AkCommon_820::ProgressListener* previous = fpListener;
    fpListener = listener;
    if (fpListener != nullptr && !fpReporter)
        fpReporter = std::make_unique<GZLReporter>();
    return previous;
}

std::vector<double> GZLOptimizer::GetParameters(bool estimationScale) const {
    return (estimationScale || !fDesignMatrix.IsTransformedScale()) ? fvEstimates : fvEstimatesOrig;
}

// Index 0 is the intercept when one counts, so i = 2 reads effects[1]. On false, first and count
// stay untouched.
bool GZLOptimizer::GetParamsForEffect(int i, int& first, int& count) const {
    const bool ordinal = fSettings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL;
    const bool interceptCounts = fSettings.GetInterceptUse() || ordinal;
    if (interceptCounts && i == 0) {
        first = 0;
        count = 1;
        return true;
    }
    const int j = interceptCounts ? i - 1 : i;
    const auto& effects = fDesignMatrix.GetEffects();
    bool found = false;
    if (i >= 0 && j >= 0 && j < static_cast<int>(effects.size())) {
        first = effects[static_cast<std::size_t>(j)]->GetStart();
        count = effects[static_cast<std::size_t>(j)]->GetSize();
        found = true;
    }
    // Ordinal starts shift by one: a start of 3 gives first = 4.
    if (ordinal && found)
        ++first;
    return found;
}

bool GZLOptimizer::GetParamsForEffectOrdinal(int i, int& first, int& count) const {
    const auto& effects = fDesignMatrix.GetEffects();
    if (i >= 1 && i <= static_cast<int>(effects.size())) {
        count = effects[static_cast<std::size_t>(i - 1)]->GetSize();
        first = effects[static_cast<std::size_t>(i - 1)]->GetStart() + (fSettings.GetDependentSize() - 1);
    }
    return false;
}

} // namespace GZLM_NAMESPACE_800

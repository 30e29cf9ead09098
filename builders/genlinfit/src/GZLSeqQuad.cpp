/*
 * Fits a model under linear constraints on its parameters by repeatedly solving a Lagrange system
 * for a step and its multipliers. ExpandConstraints has to run before the start values are made,
 * even when no rows are to be added, because it stores the copy of L that later steps read.
 * ComputeInitial or SetInitial then supplies a starting point and evaluates it, and Estimate
 * iterates from the gradient and Hessian that this left behind. Methods hand results on through
 * members such as fvBeta, fKKT, fvLambda and fStatus, and an error in fStatus makes the later
 * calls return early.
 */
#include "genlinfit/GZLSeqQuad.h"

#include "genlinfit/GZLOptimizer.h"
#include "genlinfit/GZLPostStatFactory.h"
#include "genlinfit/GZLStatus.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkStatusCodes.h"

#include <algorithm>
#include <cmath>
#include <ctime>

extern "C" {
// Debug switch with C linkage. While true, the constraint check, the initial fit and the
// iterations print their matrices and vectors.
bool bDisplay_SeqQuad = false;
}

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkBitSet;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSymMatrix;

namespace {

// Tolerance of the fallback solve when the pivot-set solve of a Lagrange system fails.
constexpr double kFallbackSolveTolerance = 1e-12;
// A parameter fixed by a constraint of its own is set to exactly 0 below this magnitude.
constexpr double kCleaningThreshold = 1e-6;
// Relative changes divide by |previous value| + this.
constexpr double kRelativeGuard = 1e-6;
// Spacing of doubles just above 1.0. ComputeInverse multiplies it by the matrix order, so a 10 by
// 10 inverse gets a cutoff of about 2.2e-15.
constexpr double kTwoToMinus52 = 2.220446049250313e-16;
constexpr const char* kComponentVersion = "GZLSeqQuad 8.0.0";

// Raw clock ticks of processor time, neither seconds nor wall time. The start time and the later
// report times both come from here, so their difference is meaningful.
double ProcessorClock() {
    return static_cast<double>(std::clock());
}

AkStatus CancelledStatus() {
    return AkStatus(AkCommon_820::AkStatusCodes::kCancelled, false);
}

void DisplayRect(const char* label, const AkRectMatrix& m) {
    AkDisplay_820::DisplayText(1L, label);
    m.Display();
}

void DisplaySym(const char* label, const AkSymMatrix& m) {
    AkDisplay_820::DisplayText(1L, label);
    m.Display();
}

} // namespace

// The vectors are sized from counts clamped at 0, so a negative argument cannot turn into a huge
// size. The checks in the body compare L and the right-hand side with the arguments as passed. A
// failed check is stored in fStatus instead of being thrown, so the caller has to look at the
// status before relying on the object.
GZLSeqQuad::GZLSeqQuad(const GZLSettings& settings, int nParams, int nConstraints, const AkRectMatrix& lMatrix,
                       const std::vector<double>& rhs, IGZLLLGradHessian* llGradHessian)
    : fSettings(settings),
      fbGEEModel(settings.IsModelGEE()),
      fpLLGradHessian(llGradHessian),
      fNParams(std::max(nParams, 0)),
      fNConstraints(std::max(nConstraints, 0)),
      fvBeta(static_cast<std::size_t>(fNParams), 0.0),
      fvBetaInit(static_cast<std::size_t>(fNParams), 0.0),
      fvBetaPrev(static_cast<std::size_t>(fNParams), 0.0),
      fbPhiML(false),
      fPhi(AkMV::Missing()),
      fPhiInit(AkMV::Missing()),
      fPhiPrev(AkMV::Missing()),
      fbKML(false),
      fK(AkMV::Missing()),
      fKInit(AkMV::Missing()),
      fKPrev(AkMV::Missing()),
      fvDelta(static_cast<std::size_t>(fNParams), 0.0),
      fvLambda(static_cast<std::size_t>(fNConstraints), 0.0),
      fLMatrix(lMatrix),
      fvRhs(rhs),
      fIndRedun1(-1),
      fLoglikelihood(AkMV::Missing()),
      fLoglikelihoodPrev(AkMV::Missing()),
      fLoglikelihoodPart(0.0),
      fvGradient(static_cast<std::size_t>(fNParams), 0.0),
      fHessian(fNParams, true),
      fLastIter(0),
      fNHalvingSteps(0),
      fNBadRecords(0),
      fStoppingCrit(GZLConst_800::STOP_NONE),
      fpCancel(settings.GetCancelPointer()),
      fpListener(settings.GetIterProgressListenerTypeIII()),
      fDeviance(AkMV::Missing()),
      fbNoLMatrix(false),
      fNIterTotal(0),
      fbFisher(true),
      fbExtraColumn(false) {
    const AkStatus internal = GZLStatus::Error(GZLStatus::kInternalError);
    if (fpLLGradHessian == nullptr)
        fStatus = internal;
    // Each check runs only while the earlier ones have passed, so the rank test below sees an L
    // whose shape already matches the counts.
    if (fStatus.IsOK() && fLMatrix.GetNRows() != nConstraints)
        fStatus = internal;
    if (fStatus.IsOK() && fLMatrix.GetNCols() != nParams)
        fStatus = internal;
    if (fStatus.IsOK() && static_cast<int>(fvRhs.size()) != nConstraints)
        fStatus = internal;
    if (fStatus.IsOK() && !IsValidLMatrix())
        fStatus = internal;
    if (fpListener != nullptr) {
        fpReporter = std::make_unique<GZLReporter>();
        fpReporter->SetStartTime(ProcessorClock());
    }
    // Phi and k cannot both be estimated here, since they would compete for the single extra
    // column that ExpandConstraints appends. A GEE model skips this block and keeps both flags
    // false, so its phi and k stay fixed during the iterations.
    if (!fbGEEModel) {
        fbPhiML = settings.GetScaleType() == GZLConst_800::SCALE_MLE;
        fbKML = settings.GetDistParamType() == GZLConst_800::DIST_PARAM_MLE;
        if (fbPhiML && fbKML && fStatus.IsOK())
            fStatus = internal;
    }
    if (fStatus.IsOK()) {
        // The parameters that are estimable and free: not aliased, and not the one parameter a
        // row of L fixes on its own. When none of them appears in L, every constraint only
        // fixes parameters at 0 and the fit is the reduced model's.
        const int inL = fLMatrix.CheckAddColRedundancies(InitHessianSet(), fCombinedSet);
        fbNoLMatrix = inL == 0;
    }
}

GZLSeqQuad::~GZLSeqQuad() = default;

// Returns a reference, so the fallback is a member and not a temporary that would die with the
// call. Callers get an empty set when there is no optimizer.
const AkBitSet& GZLSeqQuad::InitHessianSet() const {
    if (fpLLGradHessian != nullptr && fpLLGradHessian->GetOptimizerPtr() != nullptr)
        return fpLLGradHessian->GetOptimizerPtr()->GetRedunInitHess();
    return fEmptySet;
}

// Accepts L only when its rows are linearly independent. L'L has the same rank as L, so a rank
// equal to the number of constraints means full row rank. The decomposition also leaves the
// independent columns in fvLIndNonRed, from which fIndRedun1 is derived for ExtractNegRedunColumn.
bool GZLSeqQuad::IsValidLMatrix() {
    if (!fStatus.IsOK() || fNConstraints <= 0 || fNParams < fNConstraints)
        return false;
    AkSymMatrix cross;
    cross.ComputeRTransByR(fLMatrix);
    const int rank = cross.CholIndNonRed(fNConstraints, 2.0 * fSettings.GetTolerance(), fvLIndNonRed);
    if (!fvLIndNonRed.empty()) {
        // Looks for the first column skipped by the list of independent ones. With {1, 2} it is
        // column 0, because the list does not start there. With {0, 1, 3} the loop finds that 3 is
        // not 1 + 1 and stores 2.
        if (fvLIndNonRed[0] >= 1) {
            fIndRedun1 = 0;
        } else if (fNConstraints == 1) {
            fIndRedun1 = 1;
        } else {
            for (std::size_t i = 1; i < fvLIndNonRed.size(); ++i) {
                if (fvLIndNonRed[i] != fvLIndNonRed[i - 1] + 1) {
                    fIndRedun1 = fvLIndNonRed[i - 1] + 1;
                    break;
                }
            }
        }
    }
    if (bDisplay_SeqQuad) {
        DisplaySym("mLL in IsValidLMatrix", cross);
        AkDisplay_820::DisplayIV("fvLIndNonRed", fvLIndNonRed);
        AkDisplay_820::DisplayI("lRank", rank);
        AkDisplay_820::DisplayI("fIndRedun1", fIndRedun1);
    }
    return rank == fNConstraints;
}

// Adds a constraint "parameter i = 0" for each aliased parameter that L does not already
// determine, and returns how many were added. It returns -2 when the status is not OK, and -1 when
// L has no room for another row; both leave before fLMatrixOrig is stored. Call it once per
// object, because a second call would append a further column when phi or k is estimated.
int GZLSeqQuad::ExpandConstraints(const AkBitSet& nonAliased, bool keepConstraints) {
    if (!fStatus.IsOK())
        return -2;
    int added = 0;
    if (!keepConstraints) {
        const double tol = 2.0 * fSettings.GetTolerance();
        const int n = std::min(nonAliased.Size(), fNParams);
        AkRectMatrix candidate;
        AkSymMatrix cross;
        for (int i = 0; i < n; ++i) {
            if (nonAliased.IsIn(i))
                continue;
            if (fNConstraints == fNParams)
                return -1;
            // The unit row e_i joins L only when it is independent of the rows so far.
            candidate = fLMatrix;
            // AddRow gives the new row count, so the index of the new row is one less.
            const int row = candidate.AddRow() - 1;
            candidate.SetElem(row, i, 1.0);
            // LL' is singular exactly when the rows of L are dependent, so a failed decomposition
            // means e_i adds nothing new. The trial is made on a copy, which leaves L untouched
            // when the row is dropped.
            cross.ComputeRByRTrans(candidate);
            double minPivot = 0.0;
            if (cross.LTChol(tol, minPivot, false) != 0)
                continue;
            // These four members grow together. Estimate copies one multiplier per constraint row
            // into fvLambda, so a missing entry there would make it write past the end.
            fLMatrix = candidate;
            ++fNConstraints;
            fvRhs.push_back(0.0);
            fvLambda.push_back(0.0);
            ++added;
        }
    }
    // Copied before the extra column is added, so this version has columns for the regression
    // parameters only. The initial fit, the cleaning of parameters and the GEE criterion all work
    // with it.
    fLMatrixOrig = fLMatrix;
    if (fbPhiML || fbKML) {
        // The last position belongs to log(phi) or log(k). The parameter vectors, the gradient and
        // the Hessian have to grow with L, because the bordered system is built from the Hessian
        // and L together.
        fLMatrix.AddColumn();
        ++fNParams;
        fbExtraColumn = true;
        const std::size_t p = static_cast<std::size_t>(fNParams);
        fvBeta.resize(p, 0.0);
        fvBetaInit.resize(p, 0.0);
        fvBetaPrev.resize(p, 0.0);
        fvDelta.resize(p, 0.0);
        fvGradient.resize(p, 0.0);
        fHessian.SetNRows(fNParams, true);
    }
    return added;
}

// Kept apart from fLoglikelihood: ReportProgress adds it to the value it shows, while step halving
// and the convergence test compare log-likelihoods without it.
double GZLSeqQuad::SetLoglikelihoodPart(double part) {
    fLoglikelihoodPart = part;
    return fLoglikelihoodPart;
}

// Used when no starting point could be computed, so that half-finished start values are not taken
// for estimates.
void GZLSeqQuad::SetAllMissing() {
    std::fill(fvBeta.begin(), fvBeta.end(), AkMV::Missing());
    std::fill(fvBetaInit.begin(), fvBetaInit.end(), AkMV::Missing());
    std::fill(fvBetaPrev.begin(), fvBetaPrev.end(), AkMV::Missing());
    fPhi = fPhiInit = fPhiPrev = AkMV::Missing();
    fK = fKInit = fKPrev = AkMV::Missing();
}

// The zero block beside the multipliers makes the bordered matrix indefinite, so a plain Cholesky
// solve would not do. The pivot set is tried first because it carries what is already known about
// aliasing; the result is false only if the tolerance-based solve fails as well.
bool GZLSeqQuad::SolveBordered(const AkSymMatrix& k, const AkBitSet& pivots, const std::vector<double>& rhs,
                               std::vector<double>& solution) const {
    return k.SolveIndefinite(pivots, rhs, solution) || k.SolveIndefinite(kFallbackSolveTolerance, rhs, solution);
}

// Builds the starting point from the optimizer's initial pass. An ordinal multinomial model takes
// over the optimizer's initial parameters, and other models solve a weighted least-squares problem
// under the constraints. The point is then evaluated, so that Estimate finds a gradient and a
// Hessian. Work is done on a local status, and fStatus is overwritten at the end.
AkStatus GZLSeqQuad::ComputeInitial() {
    if (fStatus.IsError())
        return fStatus;
    AkStatus status = fStatus;
    const GZLOptimizer* optimizer = fpLLGradHessian != nullptr ? fpLLGradHessian->GetOptimizerPtr() : nullptr;
    if (!status.IsError() && optimizer == nullptr)
        status = GZLStatus::Error(GZLStatus::kInternalError);
    if (!status.IsError()) {
        // With GEE, phi and k are not updated by the iterations, so the optimizer's current values
        // are taken instead of its initial ones.
        if (fbGEEModel) {
            fPhiInit = optimizer->GetScale();
            fKInit = optimizer->GetDistParam();
        } else {
            fPhiInit = optimizer->GetInitPhi();
            fKInit = optimizer->GetInitK();
        }
        fPhi = fPhiPrev = fPhiInit;
        fK = fKPrev = fKInit;
    }
    const int q = NRegression();
    if (!status.IsError() && fSettings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL) {
        const std::vector<double>& init = optimizer->GetInitParam();
        if (static_cast<int>(init.size()) != fNParams)
            status = GZLStatus::Error(GZLStatus::kInternalError);
        else
            fvBetaInit = init;
    } else if (!status.IsError()) {
        const AkSymMatrix* xx = optimizer->GetXXExtendedPtr();
        AkSymMatrix m;
        std::vector<double> b;
        if (xx == nullptr) {
            status = GZLStatus::Error(GZLStatus::kInternalError);
        } else {
            // The check on the row count makes sure that what was extracted covers exactly the
            // regression parameters, without the row that holds X'Wz.
            xx->ExtractFirstNRows(m);
            if (m.GetNRows() != q)
                status = GZLStatus::Error(GZLStatus::kInternalError);
        }
        if (!status.IsError()) {
            // The last row of the initial pass's cross-products holds X'Wz: with M = X'WX the
            // bordered system gives the weighted least-squares fit under the constraints.
            AkBitSet all(q);
            all.SetRange(0, q - 1, true);
            xx->GetRegCoeffs(b, all);
            b.resize(static_cast<std::size_t>(q), 0.0);
            if (!fbNoLMatrix && !m.ExpandSym(fLMatrixOrig, fKKT))
                status = GZLStatus::Error(GZLStatus::kInternalError);
        }
        if (!status.IsError()) {
            if (fbNoLMatrix) {
                fKKT = m;
                fvRhsKKT = b;
            } else {
                // The multiplier rows get zeros, so the solution satisfies L*beta = 0. With q = 3
                // and two constraints the vector has length 5, with b in the first three places.
                fvRhsKKT.assign(static_cast<std::size_t>(q + fLMatrixOrig.GetNRows()), 0.0);
                std::copy(b.begin(), b.end(), fvRhsKKT.begin());
            }
            // Without borders the fixed parameters must be kept out by the pivot set itself, hence
            // the combined set. With borders the constraint rows do that work, and only the
            // aliasing has to be passed on.
            const AkBitSet pivots = fbNoLMatrix ? fCombinedSet : InitHessianSet().GetSubset(0, q - 1);
            if (bDisplay_SeqQuad) {
                DisplaySym("*pXXExt", *xx);
                DisplaySym("ComputeInitial before SolveIndefinite XXX", m);
                AkDisplay_820::DisplayB("fbNoLMatrix", fbNoLMatrix);
                DisplaySym("Left-hand side matrix mKKT", fKKT);
                AkDisplay_820::DisplayDV("Right-hand side of KKT equations vRhsKKT", fvRhsKKT, false);
                AkDisplay_820::DisplayText(1L, "redunLocal");
                pivots.Display();
            }
            if (!SolveBordered(fKKT, pivots, fvRhsKKT, fvSolution)) {
                status = GZLStatus::Error(GZLStatus::kPostEstimation);
            } else {
                if (bDisplay_SeqQuad)
                    AkDisplay_820::DisplayDV("ComputeInitial after SolveIndefinite vSolution", fvSolution, false);
                // The first q entries are coefficients. The multipliers behind them are dropped,
                // since Estimate solves for its own.
                std::copy(fvSolution.begin(), fvSolution.begin() + q, fvBetaInit.begin());
            }
        }
        // Phi is computed from the starting coefficients, without the extra slot, and enters the
        // parameter vector as its logarithm. A phi of 2.5 is stored as about 0.916, and exp() in
        // Estimate keeps it positive whatever step is taken.
        if (!status.IsError() && fbPhiML) {
            const std::vector<double> start(fvBetaInit.begin(), fvBetaInit.begin() + q);
            status = fpLLGradHessian->ComputeScale(start);
            if (!status.IsError()) {
                fPhi = fPhiInit = fPhiPrev = fpLLGradHessian->GetScale();
                if (fbExtraColumn)
                    fvBetaInit[static_cast<std::size_t>(fNParams - 1)] = std::log(fPhi);
            }
        }
        if (!status.IsError() && fbKML && fbExtraColumn)
            fvBetaInit[static_cast<std::size_t>(fNParams - 1)] = std::log(fKInit);
    }

    if (status.IsError())
        SetAllMissing();
    else
        status = StartFromInitial(status);
    if (fpListener != nullptr)
        ReportProgress(nullptr);
    if (!status.IsError())
        status = fpLLGradHessian->ComputeHInvByGrad();
    if (bDisplay_SeqQuad) {
        AkDisplay_820::DisplayText(1L, "GZLM_NAMESPACE::GZLSeqQuad::ComputeInitial at exit");
        AkDisplay_820::DisplayDV("fvBetaInit", fvBetaInit, false);
        AkDisplay_820::DisplayD("fPhiInit", fPhiInit);
        AkDisplay_820::DisplayD("fKInit", fKInit);
        if (fpLLGradHessian != nullptr) {
            AkDisplay_820::DisplayText(1L, "(*fpLLGradHessian) at ComputeInitial exit");
            fpLLGradHessian->Display();
        }
    }
    fStatus = status;
    return status;
}

// Shared last part of ComputeInitial and SetInitial, which must have set fvBetaInit, fPhi and fK
// before. A singular Hessian is not held against the starting point, because the constraint rows
// can still make the bordered system solvable. In that case the status from before the call is
// returned, which works because both callers write fStatus only afterwards.
AkStatus GZLSeqQuad::StartFromInitial(AkStatus status) {
    fvBeta = fvBetaInit;
    CleanParameters();
    fvBetaPrev = fvBeta;
    status = Evaluate(false);
    if (status.GetErrorCode() == GZLStatus::kSingularHessian)
        status = fStatus;
    return status;
}

// Alternative to ComputeInitial for a caller that already has a starting point. Beta needs at
// least one value per regression parameter, and further values are ignored. When an argument is
// refused, the old start values stay as they were and are not set to missing.
AkStatus GZLSeqQuad::SetInitial(const std::vector<double>& beta, double phi, double k) {
    if (fStatus.IsError())
        return fStatus;
    AkStatus status = fStatus;
    const int q = NRegression();
    if (status.IsOK() && static_cast<int>(beta.size()) < q)
        status = GZLStatus::Error(GZLStatus::kInternalError);
    if (status.IsOK() && static_cast<int>(fvBetaInit.size()) < fNParams)
        status = GZLStatus::Error(GZLStatus::kInternalError);
    // Written as a negated comparison so that NaN is refused along with zero and negative values,
    // since the logarithm is taken below.
    if (status.IsOK() && fbPhiML && !(phi > 0.0))
        status = GZLStatus::Error(GZLStatus::kInternalError);
    if (status.IsOK() && fbKML && !(k > 0.0))
        status = GZLStatus::Error(GZLStatus::kInternalError);
    if (!status.IsError()) {
        std::copy(beta.begin(), beta.begin() + q, fvBetaInit.begin());
        fPhi = fPhiInit = fPhiPrev = phi;
        fK = fKInit = fKPrev = k;
        if (fbPhiML && fbExtraColumn)
            fvBetaInit[static_cast<std::size_t>(fNParams - 1)] = std::log(phi);
        if (fbKML && fbExtraColumn)
            fvBetaInit[static_cast<std::size_t>(fNParams - 1)] = std::log(k);
        status = StartFromInitial(status);
    }
    if (!status.IsError())
        status = fpLLGradHessian->ComputeHInvByGrad();
    if (fpListener != nullptr)
        ReportProgress(nullptr);
    fStatus = status;
    return status;
}

// Runs one data pass at the current fvBeta, fPhi and fK. Both modes overwrite fLoglikelihood and
// fNBadRecords, so Estimate has to put the log-likelihood back itself when it rejects a trial
// point. The choice between Fisher and Newton is renewed before each pass, because it can change
// between iterations.
AkStatus GZLSeqQuad::Evaluate(bool llOnly) {
    fpLLGradHessian->SetWithWe(IsHessianComputedByFisher());
    // A log-likelihood-only pass leaves the gradient and Hessian of the last full pass alone.
    const AkStatus status =
        llOnly ? fpLLGradHessian->ComputeLLGradHessian(fvBeta, fPhi, fK, fLoglikelihood, fvTrialGradient,
                                                       fTrialHessian, true)
               : fpLLGradHessian->ComputeLLGradHessian(fvBeta, fPhi, fK, fLoglikelihood, fvGradient, fHessian, false);
    fNBadRecords = fpLLGradHessian->GetNBadRecords();
    return status;
}

// Each round takes the step found by the previous solve, shortens it until the log-likelihood
// rises, re-evaluates the model and solves for the next step. It needs the gradient and Hessian
// left by ComputeInitial or SetInitial. The reason for ending goes to fStoppingCrit, while errors
// and warnings go to the returned status.
AkStatus GZLSeqQuad::Estimate() {
    if (!fStatus.IsOK())
        return fStatus;
    AkStatus status = fStatus;
    const int maxIterations = fbGEEModel ? fSettings.GetGEEMaxIterations() : fSettings.GetMaxIterations();
    const int maxHalvings = fSettings.GetMaxStepHalvingValue();
    int countdown = fSettings.GetIterationFrequency();
    // With no iterations allowed, the solve and the loop are skipped, but the deviance and the
    // final status are still worked out at the starting point.
    if (maxIterations == 0)
        fStoppingCrit = GZLConst_800::STOP_MAX_ITERATIONS;
    const bool iterate = fStoppingCrit == GZLConst_800::STOP_NONE;
    const int p = fNParams;
    const std::size_t up = static_cast<std::size_t>(p);
    AkBitSet pivots;
    bool lastConverged = false;
    bool redundantPhiOrK = false;

    if (iterate) {
        fLoglikelihoodPrev = fLoglikelihood;
        // When L only fixes parameters at 0, the plain Hessian is enough, because the pivot set
        // leaves those parameters out.
        if (fbNoLMatrix)
            fKKT = fHessian;
        else if (!fHessian.ExpandSym(fLMatrix, fKKT))
            status = GZLStatus::Error(GZLStatus::kInternalError);
        // The first p entries become the negative gradient and the multiplier rows stay 0. The
        // step therefore satisfies L*delta = 0, so a starting point that meets the constraints
        // keeps meeting them.
        fvRhsKKT.assign(static_cast<std::size_t>(fKKT.GetNRows()), 0.0);
        for (std::size_t i = 0; i < up && i < fvRhsKKT.size(); ++i)
            fvRhsKKT[i] = -fvGradient[i];

        // The pivot set: the estimable parameters (those a constraint leaves free when L only
        // fixes parameters), the scale or k always; the multiplier rows lie beyond it.
        const AkBitSet& source = fbNoLMatrix ? fCombinedSet : InitHessianSet();
        const bool ordinal = fSettings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL;
        pivots = source.GetSubset(0, std::min(ordinal ? p : p - 1, source.Size() - 1));
        // The source set may not reach the position of phi or k. With p = 5 and a set of size 3,
        // one false entry is appended for position 3 and then true for position 4.
        if (fbExtraColumn) {
            if (pivots.Size() >= p) {
                pivots.Set(p - 1, true);
            } else {
                while (pivots.Size() < p - 1)
                    pivots.Append(false);
                pivots.Append(true);
            }
        }

        if (status.IsOK()) {
            if (bDisplay_SeqQuad) {
                AkDisplay_820::DisplayText(1L, "In Estimate after SolveIndefinite for initial beta");
                DisplaySym("Left-hand side of KKT equations mKKT", fKKT);
                AkDisplay_820::DisplayDV("Right-hand side of KKT equations vRhsKKT", fvRhsKKT, false);
            }
            if (!SolveBordered(fKKT, pivots, fvRhsKKT, fvSolution)) {
                status = GZLStatus::Error(GZLStatus::kPostEstimation);
            } else {
                // The solution holds p increments followed by the multipliers. Without borders it
                // has just p entries, and the second copy moves nothing.
                std::copy(fvSolution.begin(), fvSolution.begin() + p, fvDelta.begin());
                std::copy(fvSolution.begin() + p, fvSolution.end(), fvLambda.begin());
                if (bDisplay_SeqQuad) {
                    AkDisplay_820::DisplayDV("Solution of KKT equations vDeltaLambda", fvSolution, false);
                    AkDisplay_820::DisplayDV("Delta part of the solution (direction of change)", fvDelta, false);
                    AkDisplay_820::DisplayDV("Lambda vector (Lagrange multipliers)", fvLambda, false);
                }
            }
        }
    }

    fLastIter = 0;
    while (iterate && !status.IsError() && fStoppingCrit == GZLConst_800::STOP_NONE) {
        // A cancel ends the refit as an error, so that no caller reads its estimates as a fit.
        if (fpCancel != nullptr && fpCancel->GetCancel()) {
            status = CancelledStatus();
            break;
        }
        ++fLastIter;
        // Counts over repeated calls of Estimate, unlike fLastIter, which starts again at 0. The
        // hybrid method uses this total to decide when to leave Fisher scoring.
        ++fNIterTotal;
        fNHalvingSteps = 0;
        fvBetaPrev = fvBeta;
        fPhiPrev = fPhi;
        fKPrev = fK;
        fLoglikelihoodPrev = fLoglikelihood;
        double step = 1.0;
        bool endLoop = false;
        // Step halving: tries the full step, then a half, then a quarter, until the log-likelihood
        // rises. With maxHalvings = 2 the trials are 1, 0.5 and 0.25, one more than the limit,
        // because the first trial is not a halving.
        while (true) {
            if (fpCancel != nullptr && fpCancel->GetCancel()) {
                status = CancelledStatus();
                endLoop = true;
                break;
            }
            // Starts from the saved point and not from fvBeta, so rejected trials do not add up.
            for (std::size_t i = 0; i < up; ++i)
                fvBeta[i] = fvBetaPrev[i] + step * fvDelta[i];
            CleanParameters();
            if (fbPhiML && fbExtraColumn)
                fPhi = std::exp(fvBeta[up - 1]);
            if (fbKML && fbExtraColumn)
                fK = std::exp(fvBeta[up - 1]);
            // A GEE fit has no likelihood to compare, so the full step is taken.
            if (fbGEEModel)
                break;
            status = Evaluate(true);
            if (status.IsError()) {
                endLoop = true;
                break;
            }
            // A missing log-likelihood never counts as an increase.
            if (!AkMV::IsMissing(fLoglikelihood) &&
                (AkMV::IsMissing(fLoglikelihoodPrev) || fLoglikelihood > fLoglikelihoodPrev))
                break;
            // Going back before the limit is tested means that a stop here leaves the last
            // accepted point. The gradient and Hessian still belong to that point, because the
            // trial pass wrote to its own buffers.
            fvBeta = fvBetaPrev;
            fPhi = fPhiPrev;
            fK = fKPrev;
            fLoglikelihood = fLoglikelihoodPrev;
            if (fNHalvingSteps >= maxHalvings) {
                fStoppingCrit = GZLConst_800::STOP_STEP_HALVING;
                endLoop = true;
                break;
            }
            ++fNHalvingSteps;
            step *= 0.5;
        }
        if (endLoop)
            break;

        // The trial pass supplied only the log-likelihood, so the accepted point needs a full pass
        // before the next step can be solved.
        status = Evaluate(false);
        // As at the start, a singular Hessian is tolerated here and the bordered solve below
        // decides. The flag is remembered so that the stopping code can later say whether phi or k
        // was the cause.
        if (status.GetErrorCode() == GZLStatus::kSingularHessian) {
            redundantPhiOrK = fpLLGradHessian->IsRedundantPhiOrK();
            status = fStatus;
        }
        if (status.IsError())
            break;
        status = fpLLGradHessian->CheckForCSOrQCS(fvBeta, fLastIter, false, fStoppingCrit);
        if (status.IsError() || fStoppingCrit == GZLConst_800::STOP_COMPLETE_SEPARATION ||
            fStoppingCrit == GZLConst_800::STOP_QUASI_COMPLETE_SEPARATION)
            break;

        // Only the Hessian block changes from one iteration to the next; the borders made from L
        // stay in place.
        fKKT.ReplaceFirstRows(fHessian, p);
        for (std::size_t i = 0; i < up; ++i)
            fvRhsKKT[i] = -fvGradient[i];
        // This solve comes before the convergence tests, because the GEE criterion needs
        // multipliers that belong to the current point. When no test stops the loop, the same
        // solution supplies the next step.
        if (!SolveBordered(fKKT, pivots, fvRhsKKT, fvSolution)) {
            fStoppingCrit = GZLConst_800::STOP_SINGULAR_HESSIAN;
            break;
        }
        std::copy(fvSolution.begin(), fvSolution.begin() + p, fvDelta.begin());
        std::copy(fvSolution.begin() + p, fvSolution.end(), fvLambda.begin());
        if (bDisplay_SeqQuad) {
            AkDisplay_820::DisplayText(1L, "In Estimate after SolveIndefinite in the loop");
            AkDisplay_820::DisplayI("fLastIter", fLastIter);
            AkDisplay_820::DisplayDV("fvDelta", fvDelta, false);
            AkDisplay_820::DisplayDV("fvLambda", fvLambda, false);
            AkDisplay_820::DisplayText(1L, "In the interation loop");
            AkDisplay_820::DisplayDV("Beta", fvBeta, false);
            AkDisplay_820::DisplayD("Scale", fPhi);
            AkDisplay_820::DisplayD("Dist.param.", fK);
            AkDisplay_820::DisplayI("Iteration number", fLastIter);
            AkDisplay_820::DisplayI("fNHalvingSteps", fNHalvingSteps);
        }
        // The convergence tests start from the object's status.
        fStatus = status;
        lastConverged = fbGEEModel ? CheckForConvergenceForGEE() : CheckForConvergence();
        status = fStatus;
        if (lastConverged) {
            fStoppingCrit = GZLConst_800::STOP_CONVERGED;
            status = fpLLGradHessian->CheckForCSOrQCS(fvBeta, fLastIter, true, fStoppingCrit);
            break;
        }
        // Tested after convergence, so a fit that converges on the last permitted iteration is
        // reported as converged.
        if (fLastIter >= maxIterations) {
            fStoppingCrit = GZLConst_800::STOP_MAX_ITERATIONS;
            break;
        }
        if (fpListener != nullptr && !status.IsError()) {
            fStatus = status;
            ReportProgress(&countdown);
        }
        fLoglikelihoodPrev = fLoglikelihood;
    }

    // The deviance is computed only for these two scale types and otherwise keeps its earlier
    // value, which is missing after construction. This also runs when the loop was skipped.
    if (!status.IsError() && (fSettings.GetScaleType() == GZLConst_800::SCALE_DEVIANCE ||
                              fSettings.GetScaleType() == GZLConst_800::SCALE_PEARSON)) {
        GZLOptimizer* optimizer = fpLLGradHessian->GetOptimizerPtr();
        if (optimizer == nullptr) {
            status = GZLStatus::Error(GZLStatus::kInternalError);
        } else {
            GZLPostStatFactory post(optimizer->GetDM());
            post.SetParam(fK);
            status = post.Compute(fvBeta, fPhi);
            if (!status.IsError())
                fDeviance = post.GetDevianceValue();
        }
    }
    if (fStoppingCrit == GZLConst_800::STOP_SINGULAR_HESSIAN && redundantPhiOrK)
        fStoppingCrit = GZLConst_800::STOP_SINGULAR_HESSIAN_WITH_SCALE;
    // A singular Hessian is returned as a warning and not as an error, so the last accepted
    // estimates stay readable. If bad records were found too, their warning replaces this one
    // below.
    if (!status.IsError() && (fStoppingCrit == GZLConst_800::STOP_SINGULAR_HESSIAN ||
                              fStoppingCrit == GZLConst_800::STOP_SINGULAR_HESSIAN_WITH_SCALE))
        status = GZLStatus::Warning(lastConverged ? GZLStatus::kHessianNotPositiveDefinite
                                                  : GZLStatus::kSingularHessian);
    // Records outside the link's domain are reported unless an error is pending, which stays.
    if (fNBadRecords > 0 && !status.IsError())
        status = GZLStatus::Warning(GZLStatus::kInvalidRecordsForLinkFunction);
    // Stored before the last report, because ReportProgress reads fStatus. The null countdown
    // makes that report go out whatever the reporting frequency.
    fStatus = status;
    if (fpListener != nullptr && !status.IsError() && iterate)
        ReportProgress(nullptr);
    return status;
}

// Removes rounding noise from parameters that should be exactly 0. A parameter fixed by its own
// row of L is zeroed when it is tiny: 3e-9 becomes 0, while 2e-6 is left as it is. When L does
// nothing but fix parameters, those outside the combined set are zeroed whatever their size,
// because no constraint row holds them in the solve.
void GZLSeqQuad::CleanParameters() {
    const AkBitSet& nonAliased = InitHessianSet();
    const int n = std::min(fNParams, static_cast<int>(fvBeta.size()));
    for (int i = 0; i < fLMatrixOrig.GetNRows(); ++i) {
        int column = -1;
        if (fLMatrixOrig.IsRowZeroButOne(i, nonAliased, column) && column < n &&
            std::fabs(fvBeta[static_cast<std::size_t>(column)]) < kCleaningThreshold)
            fvBeta[static_cast<std::size_t>(column)] = 0.0;
    }
    if (fbNoLMatrix) {
        const int m = std::min(fCombinedSet.Size(), n);
        for (int i = 0; i < m; ++i)
            if (!fCombinedSet.IsIn(i))
                fvBeta[static_cast<std::size_t>(i)] = 0.0;
    }
}

// Once fbFisher is false it stays false for the life of the object. In the hybrid case with a
// limit of 1, the pass of iteration 1 still uses Fisher scoring (1 > 1 fails), and iteration 2
// switches to Newton-Raphson.
bool GZLSeqQuad::IsHessianComputedByFisher() {
    switch (fSettings.GetHessianCompMethod()) {
    case AkConst::HESSIAN_NEWTON_RAPHSON:
        fbFisher = false;
        break;
    case AkConst::HESSIAN_HYBRID:
        if (fNIterTotal > fSettings.GetFNIteration())
            fbFisher = false;
        break;
    default:
        break;
    }
    return fbFisher;
}

// Compares the log-likelihood with the one saved at the start of the iteration. A tolerance of 0
// turns the test off and counts as converged, so the loop ends after one iteration. A missing
// value on either side means not converged.
bool GZLSeqQuad::CheckForConvergence() {
    if (fStatus.IsError())
        return false;
    if (fbGEEModel)
        return CheckForConvergenceForGEE();
    const double tol = fSettings.GetTolLogLikeTypeIandIII();
    if (tol == 0.0)
        return true;
    if (AkMV::IsMissing(fLoglikelihood) || AkMV::IsMissing(fLoglikelihoodPrev))
        return false;
    double d = std::fabs(fLoglikelihood - fLoglikelihoodPrev);
    // Going from -200 to -199.9 is an absolute change of 0.1 but a relative one of about 0.0005.
    // The guard keeps the division defined when the previous value is 0.
    if (fSettings.GetLConvergeTypeTypeIandIII() == AkConst::CONV_RELATIVE)
        d /= std::fabs(fLoglikelihoodPrev) + kRelativeGuard;
    return tol > d;
}

// Applies up to two tests, and each one that is switched on must pass: the largest change in a
// parameter, then a quadratic form in the gradient. A tolerance of 0 switches a test off, and with
// both off the answer is true.
bool GZLSeqQuad::CheckForConvergenceForGEE() {
    const double pTol = fSettings.GetGEEPConverge();
    const double hTol = fSettings.GetGEEHConverge();
    const std::size_t p = fvBeta.size();
    if (pTol != 0.0) {
        const bool relative = fSettings.GetGEEPConvergeType() == AkConst::CONV_RELATIVE;
        double e = 0.0;
        for (std::size_t i = 0; i < p; ++i) {
            // A move from 0.020 to 0.021 counts as 0.001 in absolute terms and as about 0.05 in
            // relative terms. The largest change over the parameters decides.
            double d = std::fabs(fvBeta[i] - fvBetaPrev[i]);
            if (relative)
                d /= std::fabs(fvBetaPrev[i]) + kRelativeGuard;
            e = std::max(e, d);
        }
        if (!(pTol > e))
            return false;
    }
    if (hTol == 0.0)
        return true;
    // W = the negative definite generalized inverse of the Hessian; g' = g + L'lambda is the
    // gradient of the Lagrangian. g'Wg' is never positive, so its magnitude is compared.
    fWork = fHessian;
    fWork.ChangeSign();
    AkBitSet nonRedundant;
    ComputeInverse(fWork, fWorkInverse, nonRedundant);
    fWorkInverse.ChangeSign();
    fvWorkGradient = fvGradient;
    // Adds L'lambda one constraint at a time. At a constrained solution the gradient itself need
    // not vanish; only its sum with the multiplier terms does, so testing g alone could keep the
    // fit from ever converging.
    for (int r = 0; r < fLMatrixOrig.GetNRows() && static_cast<std::size_t>(r) < fvLambda.size(); ++r)
        for (int c = 0; c < fLMatrixOrig.GetNCols() && static_cast<std::size_t>(c) < p; ++c)
            fvWorkGradient[static_cast<std::size_t>(c)] +=
                fLMatrixOrig.GetElem(r, c) * fvLambda[static_cast<std::size_t>(r)];
    const double q = fWorkInverse.ComputeVSV(fvWorkGradient);
    return hTol > std::fabs(q);
}

// Forms a generalized inverse and returns the rank, recording in nonRedundant which rows were
// used. If the rank and the size of that set disagree, fStatus becomes an internal error, yet the
// inverse is still filled and the rank returned, so the status must be read as well.
int GZLSeqQuad::ComputeInverse(const AkSymMatrix& a, AkSymMatrix& inverse, AkBitSet& nonRedundant) {
    const double tol = fSettings.GetTolerance();
    const int r = a.GetNRows();
    std::vector<double> reference;
    if (r >= 2)
        a.GetNCheckDiagonal(reference, tol, 0.0);
    else
        a.GetDiagonal(reference);
    nonRedundant = AkBitSet(r);
    inverse.SetNRows(r, true);
    const int rank = a.CholInverse(reference, tol, inverse, nonRedundant);
    if (rank != nonRedundant.InSet())
        fStatus = GZLStatus::Error(GZLStatus::kInternalError);
    inverse.ZeroOutNonDiag(r * kTwoToMinus52);
    return rank;
}

// With a null countdown it reports at once. Otherwise it reports on every n-th call: from a
// frequency of 3, the first two calls only count down to 1, the third reports and the counter goes
// back to 3. It reads fStatus, so callers should store their status first.
void GZLSeqQuad::ReportProgress(int* countdown) const {
    if (countdown != nullptr && *countdown >= 2) {
        --*countdown;
        return;
    }
    const bool allInvalid = fStatus.GetErrorCode() == GZLStatus::kAllInvalidRecordsForLinkFunction;
    double loglik = AkMV::Missing();
    // The reported total stays missing if either part is missing or if the status says that no
    // record was valid.
    if (!allInvalid && !AkMV::IsMissing(fLoglikelihood) && !AkMV::IsMissing(fLoglikelihoodPart))
        loglik = fLoglikelihood + fLoglikelihoodPart;
    if (fpListener != nullptr && fpReporter) {
        // The reporter gets a pointer, so the coefficients are copied into a member that outlives
        // this call. The slot for log(phi) or log(k) is left out, as both parameters are passed on
        // their natural scale.
        fvReportBeta.assign(fvBeta.begin(), fvBeta.begin() + NRegression());
        fpReporter->SetInfo(&fvReportBeta, fPhi, fK, fLastIter, fNHalvingSteps, loglik, ProcessorClock(),
                            fNBadRecords, allInvalid ? 0 : 1);
        fpListener->OnProgress(fpReporter.get());
    }
    if (countdown != nullptr)
        *countdown = fSettings.GetIterationFrequency();
}

// Sends a report that carries no estimates: the iteration number is -1 and the coefficients, phi,
// k and log-likelihood are missing, which sets it apart from a real iteration.
void GZLSeqQuad::ReportMarker() const {
    if (fpListener == nullptr || !fpReporter)
        return;
    fvReportBeta.assign(static_cast<std::size_t>(NRegression()), AkMV::Missing());
    fpReporter->SetInfo(&fvReportBeta, AkMV::Missing(), AkMV::Missing(), -1, 0, AkMV::Missing(), ProcessorClock(), 0,
                        0);
    fpListener->OnProgress(fpReporter.get());
}

// Returns the old listener so that the caller can put it back later; null turns reporting off. An
// existing reporter is kept, so its start time does not begin again with the new listener.
AkCommon_820::ProgressListener* GZLSeqQuad::ChangeProgressListener(AkCommon_820::ProgressListener* listener) {
    AkCommon_820::ProgressListener* previous = fpListener;
    fpListener = listener;
    if (fpListener != nullptr && !fpReporter) {
        fpReporter = std::make_unique<GZLReporter>();
        fpReporter->SetStartTime(ProcessorClock());
    }
    return previous;
}

// Fills v with the negated entries of L in the column fIndRedun1. It returns false without
// touching the status when no such column was recorded. Call it before ExpandConstraints adds
// rows: the list of independent columns dates from construction, and a count that no longer
// matches fNConstraints is stored as an internal error.
bool GZLSeqQuad::ExtractNegRedunColumn(std::vector<double>& v) {
    if (!fStatus.IsOK())
        return false;
    if (static_cast<int>(fvLIndNonRed.size()) != fNConstraints) {
        fStatus = GZLStatus::Error(GZLStatus::kInternalError);
        return false;
    }
    if (fIndRedun1 < 0)
        return false;
    v.resize(static_cast<std::size_t>(fNConstraints));
    for (int i = 0; i < fNConstraints; ++i)
        v[static_cast<std::size_t>(i)] = -fLMatrix.GetElem(i, fIndRedun1);
    return true;
}

// Prints the L matrix in its current form, so after ExpandConstraints it includes the added rows
// and, when phi or k is estimated, the extra column. The number of parameters shown counts that
// column too.
void GZLSeqQuad::Display() const {
    using namespace AkDisplay_820;
    DisplayText(1L, "GZLSeqQuad display start");
    DisplayB("GEE model indicator", fbGEEModel);
    DisplayI("Number of estimated parameters", fNParams);
    DisplayI("Number of equality constraints", fNConstraints);
    DisplayDV("Vector of estimated parameters", fvBeta, false);
    DisplayDV("Vector of initial values of estimated parameters", fvBetaInit, false);
    DisplayDV("Vector of estimated parameters in previous iteration", fvBetaPrev, false);
    DisplayD("Scale (phi) parameter", fPhi);
    DisplayD("Initial scale (phi) parameter", fPhiInit);
    DisplayD("Previous scale (phi) parameter", fPhiPrev);
    DisplayD("Distribution (k) parameter", fK);
    DisplayD("Initial distribution (k) parameter", fKInit);
    DisplayD("Previous distribution (k) parameter", fKPrev);
    DisplayDV("Delta-vector of increments of estimated parameters", fvDelta, false);
    DisplayDV("Lambda-vector of Lagrange multipliers", fvLambda, false);
    DisplayRect("Left-hand side matrix of constraints (the L matrix)", fLMatrix);
    DisplayDV("Right-hand side vector of constraints", fvRhs, false);
    DisplayIV("Indices of non-redundant columns in the L matrix", fvLIndNonRed);
    DisplayI("Index of the first redundant column in the L matrix", fIndRedun1);
    DisplayD("Loglikelihood value", fLoglikelihood);
    DisplayD("Loglikelihood value in previous iteration", fLoglikelihoodPrev);
    DisplayDV("Gradient vector", fvGradient, false);
    DisplaySym("Hessian matrix", fHessian);
    DisplayI("Last iteration number", fLastIter);
    DisplayI("Number of steps in step-halving", fNHalvingSteps);
    DisplayI("Number of bad record detected during data pass", fNBadRecords);
    DisplayI("Stopping criteria code", static_cast<int>(fStoppingCrit));
    DisplayI("Number of warnings", static_cast<int>(fvWarnings.size()));
    DisplayD("Deviance", fDeviance);
    DisplayB("No L matrix indicator", fbNoLMatrix);
    DisplayText(1L, "Bit set of combined redundancies:");
    fCombinedSet.Display();
    DisplayI("Error code in status", static_cast<int>(fStatus.GetErrorCode()));
    DisplayText(1L, "GZLSeqQuad display end");
    DisplayText(1L, kComponentVersion);
}

} // namespace GZLM_NAMESPACE_800

// Construction, life cycle, accessors and the diagnostic dump of the accumulated statistics.

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "glmmfit/estimation/GLMMEliminatedMME.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"
#include "statbase/core/AkDisplay.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <cmath>

namespace AkGLMM_800 {

using AkCommon_820::AkStatus;
using ReVero_820::AkDiagMatrix;
using ReVero_820::AkRectMatrix;
using ReVero_820::AkSparseRectMatrix;
using ReVero_820::AkSymBlockDiagMatrix;
using ReVero_820::AkSymMatrix;
using ReVero_820::IAkSymMatrix;

namespace {

// Tolerance of every sweep, factorization and determinant when the caller gives none.
constexpr double kDefaultSingularityTol = 1e-12;
// Share of the distance to a bound that one step may take, G and R parameters.
constexpr double kGBoundStepFraction = 1.0;
// ComputeSearchDirBound multiplies the distance to the bound by this fraction. An R variance of
// 0.2 held at its lower bound gets the step -0.19 and stops at 0.01, still positive; a G variance
// of 0.2 gets -0.2 and lands exactly on zero.
constexpr double kRBoundStepFraction = 0.95;

// Both forms come back behind the same interface, so code using the workspaces need not know which
// one it holds. No order is given here; the matrix has to be sized before use.
std::unique_ptr<IAkSymMatrix> NewSymOrDiag(bool diagonal) {
    if (diagonal)
        return std::make_unique<AkDiagMatrix>();
    return std::make_unique<AkSymMatrix>();
}

} // namespace

// theta, the design matrix, the covariance manager and the warnings are kept by pointer or
// reference, not copied, so they must outlive this object. The caller's theta vector is the one
// that ModifyEstParamsBound and AdjustEstParamsInZone change in place. A tolerance of zero or
// below selects the default. Allocation failures are reported through fStatus.
GLMMAccumStats::GLMMAccumStats(int nTheta, std::vector<double>& theta, GLMMCovar_800::GLMMDesignMatrix& designMatrix,
                               GLMMCovar_800::GLMMCovarManager& covManager, GLMMConst_800::ThetaEstType thetaEstType,
                               double tolerance, const std::vector<int>& superSubjectVars,
                               const std::vector<int>& repeatedSubjectVars, int freqWeightVar, int regrWeightVar,
                               AkCommon_820::AkWarnings& warnings, bool transformX, bool transformY)
    : fNTheta(nTheta), fpTheta(&theta), fObjective(AkCommon_820::AkMV::Missing()), fLogDetV(0.0), fResidQuad(0.0),
      fLogDetXVX(0.0), fScaleJacobian(1.0), fpGMatrix(nullptr), fpDesignMatrix(&designMatrix),
      fpCovManager(&covManager), fThetaEstType(thetaEstType), fHessianMethod(AkConst::HESSIAN_NEWTON_RAPHSON),
      fSingularityTol(tolerance > 0.0 ? tolerance : kDefaultSingularityTol), fvSuperSubjectVars(superSubjectVars),
      fRepGroup(-1), fNFixed(0), fNFixedEffects(0), fNRandom(0), fNRandomEffects(0), fRowWeight(1.0),
      fbDiagonalR(false), fNCases(0.0), fNWCases(0.0), fLastRBlock(0), fRowFactorVar(freqWeightVar),
      fRegrWeightVar(regrWeightVar), fNGParams(0), fNRParams(0), fNRParamsInGroup(0), fNRepeatedGroups(0),
      fbDerivPass(false), fbWantHessian(false), fbWantGradient(false), fbLLPass(false), fbPostEstPass(false),
      fbWantSatterthwaite(false), fpYWAdapter(nullptr), fbTransformedX(transformX), fbTransformedY(transformY),
      fpCurWDeriv(nullptr), fCovbType(AkConst::COVB_MODEL), fPearsonChiSq(0.0), fbIsNominal(false), fNCategories(0),
      fDependentVar(-1), fSSt(0.0), fSStWeight(0.0), fSStMean(0.0), fSSIndex(-1), frWarnings(warnings),
      fbIsOrdinal(false), fbSuperSubjectOpen(false) {
    // Sizes from the design and the covariance manager.
    fNFixed = designMatrix.GetNFixedParameters();
    fNFixedEffects = designMatrix.GetNFixedEffects();
    fNRandom = designMatrix.GetNRandParamsInSS();
    fNRandomEffects = designMatrix.GetNRandomEffects();
    fbDiagonalR = covManager.IsRDiagonal();
    fNGParams = covManager.GetNRandomCovParams();
    fNRParams = covManager.GetNRepeatedCovParams();
    fNRParamsInGroup = covManager.GetNRParamsInGroup();
    fNRepeatedGroups = covManager.GetNRepeatedGroups();
    // A negative count is taken as zero; cast to size_t unchanged, it would become a huge length.
    const int nThetaSize = std::max(nTheta, 0);
    fBetaRedundancy.Resize(fNFixed, false);
    fvGradient.assign(static_cast<std::size_t>(nThetaSize), 0.0);
    fvBoundStepFractions.assign(static_cast<std::size_t>(nThetaSize), 0.0);
    fvGradTraceG.assign(static_cast<std::size_t>(fNGParams), 0.0);
    fvGradQuadG.assign(static_cast<std::size_t>(fNGParams), 0.0);
    fvGradREMLG.assign(static_cast<std::size_t>(fNGParams), 0.0);
    fvGradTraceR.assign(static_cast<std::size_t>(fNRParams), 0.0);
    fvGradQuadR.assign(static_cast<std::size_t>(fNRParams), 0.0);
    fvGradREMLR.assign(static_cast<std::size_t>(fNRParams), 0.0);
    // The post-estimation pass's work blocks of order q are sized when the dense road first
    // needs them (SizeRandomPostEstParts).
    bool sized = true;

    // From the settings.
    const GLMMSettings& settings = designMatrix.GetSettings();
    fCovbType = settings.GetCovbType();
    fbIsNominal = settings.GetDistType() == AkConst::DIST_NOMINAL_MULTINOMIAL;
    fbIsOrdinal = settings.GetDistType() == AkConst::DIST_ORDINAL_MULTINOMIAL;
    fNCategories = settings.GetDependentNCategs();
    fDependentVar = settings.GetDependent();

    // Robust covariance is summed over super-subjects: without them the model-based one is used.
    if (fCovbType == AkConst::COVB_ROBUST && fvSuperSubjectVars.empty()) {
        frWarnings.AddWarning(GLMMStatus::Warning(GLMMStatus::kRobustWithoutSubjects), 1);
        frWarnings.AddWarning(GLMMStatus::Warning(GLMMStatus::kRobustSEWithoutSubjects), 1);
        // GetFixedEffectsCovbMatrix chooses by this field, so resetting it makes both overloads
        // return fPMatrix instead of fpCovbMatrix.
        fCovbType = AkConst::COVB_MODEL;
    }

    // The repeated subject changes with the super-subject anyway: its shared variables are
    // not compared again.
    fvRepSubjectVars = repeatedSubjectVars;
    // Repeated variables {3, 5, 7} with super-subject variables {3, 5} leave {7}. The order of the
    // remaining variables is kept, and the value buffer is sized only after this loop so that it
    // has one slot per remaining variable.
    for (int var : fvSuperSubjectVars) {
        const auto at = std::find(fvRepSubjectVars.begin(), fvRepSubjectVars.end(), var);
        if (at != fvRepSubjectVars.end())
            fvRepSubjectVars.erase(at);
    }
    fvRepSubjValues.assign(fvRepSubjectVars.size(), 0.0);

    // Residual-side workspaces: diagonal for a diagonal R of a single-response target.
    const bool diagonalWork = fbDiagonalR && !fbIsNominal && !fbIsOrdinal;
    fpRStarInv = NewSymOrDiag(diagonalWork);
    fpRInv = NewSymOrDiag(diagonalWork);
    fpRDerivLeft = NewSymOrDiag(diagonalWork);
    fpRDerivRight = NewSymOrDiag(diagonalWork);
    fpRSecondDeriv = NewSymOrDiag(diagonalWork);
    fpRSecondDerivStar = NewSymOrDiag(diagonalWork);
    fpYMatrix = NewSymOrDiag(diagonalWork);
    for (int i = 0; i < fNRParamsInGroup; ++i) {
        fvWDerivs.push_back(NewSymOrDiag(diagonalWork));
        fvRInvRdotRinvs.push_back(NewSymOrDiag(diagonalWork));
        // The form of a first derivative is asked for each parameter rather than taken from
        // diagonalWork, as the derivative of R for one parameter can have a different shape from R
        // itself.
        fvRFirstDerivs.push_back(NewSymOrDiag(covManager.Is1stDerivRDiagonal(i)));
        fvRFirstDerivsAlt.push_back(NewSymOrDiag(covManager.Is1stDerivRDiagonal(i)));
    }
    // These three stay null when the workspaces are diagonal, so code that uses them must depend
    // on the same condition.
    if (!diagonalWork) {
        fpRBlock = std::make_unique<AkSymMatrix>();
        fpRStar = std::make_unique<AkSymMatrix>();
        fpXzyRows = std::make_unique<AkSparseRectMatrix>(1, fNFixed + fNRandom + 1,
                                                         fNFixedEffects + fNRandomEffects + 1);
    }

    // REPL keeps the restricted-likelihood pieces per parameter.
    if (fThetaEstType == GLMMConst_800::THETA_REPL) {
        // For other estimation types both lists stay empty and must not be indexed.
        for (int i = 0; i < nThetaSize; ++i)
            fvXvdvX.push_back(std::make_unique<AkSymMatrix>());
        for (int i = 0; i < fNRParams; ++i)
            fvZRdVxPerR.push_back(std::make_unique<AkRectMatrix>());
    }
    fvXvdvResid.resize(static_cast<std::size_t>(nThetaSize));
    fvDGu.resize(static_cast<std::size_t>(fNGParams));
    fvDGzvx.resize(static_cast<std::size_t>(fNGParams));
    fvZWResidPerR.resize(static_cast<std::size_t>(fNRParams));
    fvZWzPerR.resize(static_cast<std::size_t>(fNRParams));

    // The order is one more than the number of fixed parameters, the last row and column being for
    // the response. With 3 parameters the matrix is 4 x 4, and after the sweep of the first 3
    // GetResidSumSquares reads the residual sum of squares at (3, 3). SetNRows stands before the
    // && so that it runs even when an earlier sizing failed.
    sized = fXvxBlock.SetNRows(fNFixed + 1, true) && sized;
    sized = fHessian.SetNRows(nThetaSize, true) && sized;
    sized = fHessCommon.SetNRows(nThetaSize, true) && sized;

    // Bounds and kinds of the thetas from their descriptors.
    const std::vector<GLMMCovar_800::GLMMThetaDescriptor>& descriptors = covManager.GetThetaDescriptors();
    // Each theta gets one constraint type and one parameter kind, even without a descriptor,
    // because the bound checks reject lists whose length differs from the number of thetas. A
    // theta without a descriptor is general and unconstrained.
    for (int i = 0; i < nThetaSize; ++i) {
        const bool known = i < static_cast<int>(descriptors.size());
        const int bound = known ? descriptors[static_cast<std::size_t>(i)].boundType : GLMMConst_800::CONSTR_NONE;
        fvConstrTypes.push_back(static_cast<GLMMConst_800::ConstrType4CovParams>(bound));
        fvParamTypes.push_back(known ? descriptors[static_cast<std::size_t>(i)].paramType
                                     : GLMMConst_800::PARAM_GENERAL);
        if (bound == GLMMConst_800::CONSTR_NONNEGATIVE || bound == GLMMConst_800::CONSTR_SUM_WITH_PREVIOUS) {
            fvConstrList.push_back(i);
        } else if (bound == GLMMConst_800::CONSTR_CORRELATION) {
            // The two entries must stay adjacent: GetConstrCoeffs recognizes the upper bound by
            // finding the same theta just before it. A variance followed by a correlation gives
            // the list {0, 1, 1}, where entry 1 is theta >= -1 and entry 2 is theta <= 1.
            fvConstrList.push_back(i);  // lower bound
            fvConstrList.push_back(i);  // upper bound
        }
    }

    fpGCholesky = std::make_unique<AkSymBlockDiagMatrix>();
    // The G parameters come first in theta. With 2 G parameters and 3 thetas the fractions are
    // 1.0, 1.0 and 0.95.
    for (int i = 0; i < nThetaSize; ++i)
        fvBoundStepFractions[static_cast<std::size_t>(i)] = i < fNGParams ? kGBoundStepFraction : kRBoundStepFraction;
    // Only a nominal target gets full matrices here. An ordinal one takes the diagonal form,
    // although its residual workspaces above are full.
    if (fbIsNominal) {
        fpWDiag = std::make_unique<AkSymMatrix>();
        fpWDiagInv = std::make_unique<AkSymMatrix>();
    } else {
        fpWDiag = std::make_unique<AkDiagMatrix>();
        fpWDiagInv = std::make_unique<AkDiagMatrix>();
    }

    fpHessNewton = std::make_unique<AkSymMatrix>(nThetaSize, true);
    // A matrix left without rows counts as a failed allocation. The result is joined with the
    // sizing flags, as a constructor has no return value to report it.
    bool rows = fpHessNewton->GetNRows() > 0;
    if (fThetaEstType == GLMMConst_800::THETA_REPL) {
        fpHessREML = std::make_unique<AkSymMatrix>(nThetaSize, true);
        rows = rows && fpHessREML->GetNRows() > 0;
    }
    if (!rows || !sized)
        fStatus = GLMMStatus::Error(GLMMStatus::kInsufficientMemory);

    fbWantSatterthwaite = settings.GetDegreesFreedomType() == GLMMConst_800::DF_SATTERTHWAITE;
    for (int i = 0; i < fNRParams; ++i)
        fvCzzZWzPerR.push_back(std::make_unique<AkRectMatrix>());
    if (fbIsOrdinal) {
        // One row and column per threshold: 4 categories give a 3 x 3 matrix. The lower limit of 0
        // guards against an unset category count.
        const int j = std::max(fNCategories - 1, 0);
        fpOrdinalDerivTransform = std::make_unique<AkRectMatrix>(j, j, true);
    }
}

GLMMAccumStats::~GLMMAccumStats() = default;

// Prepares for a new pass over the data by clearing the cross products and running totals. The
// objective, gradient, Hessian and theta keep their last values.
void GLMMAccumStats::Reset(AkConst::AkHessianCompMethod method, bool /*flag*/) {
    fHessianMethod = method;
    if (method == AkConst::HESSIAN_NEWTON_RAPHSON && fpHessNewton == nullptr)
        fpHessNewton = std::make_unique<AkSymMatrix>(std::max(fNTheta, 0), true);
    fMmeMatrix.Clear();
    fXvxBlock.Clear();
    fLogDetV = 0.0;
    fResidQuad = 0.0;
    fLogDetXVX = 0.0;
    fNCases = 0.0;
    // While this is zero GetResidSumSquares answers missing instead of dividing by it.
    fNWCases = 0.0;
    fvGamma.clear();
    // The sum, weight and mean must be cleared together: UpdateSSt updates the mean from the
    // accumulated weight, so a leftover weight would pull the new mean towards the old data.
    fSSt = 0.0;
    fSStWeight = 0.0;
    fSStMean = 0.0;
}

void GLMMAccumStats::UpdateForRow(const double* record, int kind) {
    UpdateRecord(record, kind);
}

void GLMMAccumStats::FinishComputations() {
    FinishLLComputations();
}

// For REPL the objective is corrected by the scale Jacobian: an objective of 100 with a Jacobian
// of 0.5 gives 100 + 1.386 = 101.386, and the initial Jacobian of 1 changes nothing. A missing
// objective is returned as it is, so that no arithmetic is done on the missing-value code.
double GLMMAccumStats::GetLL() const {
    if (fThetaEstType == GLMMConst_800::THETA_REPL && !AkCommon_820::AkMV::IsMissing(fObjective))
        return fObjective - 2.0 * std::log(fScaleJacobian);
    return fObjective;
}

void GLMMAccumStats::GetHessian(AkSymMatrix& out) const {
    out = fHessian;
}

void GLMMAccumStats::GetCounts(int& nCases, int& nMissing, double& nWCases) const {
    // Records are counted in steps of 1.0, so the cast loses nothing; the weighted count stays a
    // double because frequencies are summed into it.
    nCases = static_cast<int>(fNCases);
    nMissing = 0;
    nWCases = fNWCases;
}

// The matrix remains owned by this object. With robust covariance the result is null until
// fpCovbMatrix has been created, which the constructor does not do, so callers must check it.
const AkSymMatrix* GLMMAccumStats::GetFixedEffectsCovbMatrix() const {
    if (fCovbType == AkConst::COVB_ROBUST)
        return fpCovbMatrix.get();
    return &fPMatrix;
}

AkSymMatrix* GLMMAccumStats::GetFixedEffectsCovbMatrix() {
    if (fCovbType == AkConst::COVB_ROBUST)
        return fpCovbMatrix.get();
    return &fPMatrix;
}

// ---- helpers ----

bool GLMMAccumStats::Fail(long code) {
    // Lets a method record the error and leave in one statement, return Fail(code). The new code
    // replaces the status held before.
    fStatus = GLMMStatus::Error(code);
    return false;
}

// Counterpart of Fail for methods that answer with a status; the caller gets the same error that
// is kept here.
AkStatus GLMMAccumStats::FailStatus(long code) {
    fStatus = GLMMStatus::Error(code);
    return fStatus;
}

void GLMMAccumStats::Display(bool brief) const {
    using namespace AkDisplay_820;
    DisplayText(1, "GLMMAccumStats display start");
    DisplayDF("Accumulated objective function", fObjective);
    if (!brief) {
        DisplayI("Number of estimated parameters in the model", fNTheta);
        DisplayD("Number of valid rows processed", fNCases);
        DisplayD("Accumulated weight", fNWCases);
        DisplayIV("Values of super-subjects", fvSuperSubjectValues);
        DisplayDV("Beta", fvBeta, false);
        DisplayDV("Gamma", fvGamma, false);
        DisplayText(1, "Redundancy indicators for Beta:");
        fBetaRedundancy.Display();
        // Read through the pointer, so the dump shows the caller's current theta, including steps
        // taken since the last pass.
        DisplayDV("Theta", *fpTheta, false);
        DisplayDV("Gradient vector", fvGradient, false);
    }
    DisplayText(1, "GLMMAccumStats display end");
}

} // namespace AkGLMM_800

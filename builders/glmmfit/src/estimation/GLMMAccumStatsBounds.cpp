// Parameter bounds and step control of the covariance parameters, the linear constraints the
// optimizer reads, and the inverse of the final Hessian.
//
// Every theta has a kind (variance, correlation, general) and a bound type (theta >= 0,
// -1 <= theta <= 1, theta + the preceding theta >= 0, none). The optimizer keeps its iterates
// admissible through these operations: it asks which parameters sit on a bound with the search
// direction pointing out, has those components replaced by a step back to the bound, moves them,
// pushes every theta into its zone and bounds the step of the others. A G parameter may sit
// exactly on its bound (a zero variance is a valid G); an R parameter is kept strictly inside, as
// R must stay positive definite.

#include "glmmfit/estimation/GLMMAccumStats.h"

#include "glmmfit/settings/GLMMStatus.h"
#include "lsqcore/AkLsqStatus.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace AkGLMM_800 {

using ReVero_820::AkBitSet;
using ReVero_820::AkSymMatrix;
using SingleBound = AkConst::AkSingleParamBoundType;

namespace {

constexpr long kBadRequest = ReVero_820::AkLsqStatus::kBadRequest;
// Bound indicators: the optimizer holds a parameter marked lower (1) or upper (2) on its bound
// and treats every other value as free. Free parameters are marked 3, parameters of no known
// kind stay 0 (not classified).
constexpr SingleBound kNotClassified = static_cast<SingleBound>(0);
constexpr SingleBound kAtLower = AkConst::BOUND_LOWER;
constexpr SingleBound kAtUpper = AkConst::BOUND_UPPER;
constexpr SingleBound kFree = static_cast<SingleBound>(3);
// A theta closer than this to its bound is on it.
constexpr double kBoundAbsoluteTol = 1e-6;
// A theta whose distance to its bound is below this share of the direction component reaches
// the bound within a thousandth of a unit step: it is treated as on the bound.
constexpr double kBoundRelativeTol = 0.001;
// The step length reported when no bound limits the step.
constexpr double kUnlimitedStep = 4000.0;
// Margins that keep R parameters strictly inside their bounds: the least variance (or sum) and
// the largest magnitude of a correlation.
constexpr double kRLowerMargin = 1e-7;
constexpr double kRCorrelationLimit = 0.9999999;

// Distance over direction component below the relative tolerance, or distance below the absolute
// one.
bool NearBound(double distance, double component) {
    return std::fabs(distance) < kBoundAbsoluteTol || std::fabs(distance / component) < kBoundRelativeTol;
}

} // namespace

bool GLMMAccumStats::CheckConstraints() {
    return fpCovManager->IsRMatPd();
}

bool GLMMAccumStats::CheckSingleParamBoundType(std::vector<SingleBound>& types, const std::vector<double>& direction) {
    const std::size_t n = static_cast<std::size_t>(std::max(fNTheta, 0));
    if (direction.size() != n || types.size() != n || fvParamTypes.size() != n || fvConstrTypes.size() != n)
        return Fail(kBadRequest);
    const std::vector<double>& theta = *fpTheta;
    if (theta.size() < n)
        return Fail(kBadRequest);
    const double tol = fSingularityTol;
    std::fill(types.begin(), types.end(), kNotClassified);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = theta[i];
        const double d = direction[i];
        switch (fvParamTypes[i]) {
        case GLMMConst_800::PARAM_VARIANCE:
            types[i] = d < -tol && NearBound(t, d) ? kAtLower : kFree;
            break;
        case GLMMConst_800::PARAM_CORRELATION:
            if (t >= tol && d >= tol)
                types[i] = NearBound(t - 1.0, d) ? kAtUpper : kFree;
            else if (t < -tol && d < -tol && NearBound(t + 1.0, d))
                types[i] = kAtLower;
            else
                types[i] = kFree;
            break;
        case GLMMConst_800::PARAM_GENERAL:
            types[i] = kFree;
            if (fvConstrTypes[i] == GLMMConst_800::CONSTR_SUM_WITH_PREVIOUS && i > 0) {
                const double c = d + direction[i - 1];
                if (c < -tol && NearBound(t + theta[i - 1], c))
                    types[i] = kAtLower;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

bool GLMMAccumStats::ComputeSearchDirBound(const std::vector<SingleBound>& types, std::vector<double>& direction) {
    const std::size_t n = static_cast<std::size_t>(std::max(fNTheta, 0));
    if (types.size() != n || fvParamTypes.size() != n || direction.size() != n || fvBoundStepFractions.size() != n)
        return Fail(kBadRequest);
    const std::vector<double>& theta = *fpTheta;
    if (theta.size() < n)
        return Fail(kBadRequest);
    for (std::size_t i = 0; i < n; ++i) {
        const double c = fvBoundStepFractions[i];
        switch (fvParamTypes[i]) {
        case GLMMConst_800::PARAM_CORRELATION:
            if (types[i] == kAtUpper)
                direction[i] = -(theta[i] - 1.0) * c;
            else if (types[i] == kAtLower)
                direction[i] = -(theta[i] + 1.0) * c;
            break;
        case GLMMConst_800::PARAM_VARIANCE:
            if (types[i] == kAtLower)
                direction[i] = -theta[i] * c;
            break;
        case GLMMConst_800::PARAM_GENERAL:
            if (fvConstrTypes[i] == GLMMConst_800::CONSTR_SUM_WITH_PREVIOUS && i > 0 &&
                types[i] == kAtLower)
                direction[i] = -(theta[i] + theta[i - 1]) * c;
            break;
        default:
            break;
        }
    }
    return true;
}

bool GLMMAccumStats::ModifyEstParamsBound(const std::vector<double>& step, const AkBitSet& which) {
    const std::size_t n = static_cast<std::size_t>(std::max(fNTheta, 0));
    std::vector<double>& theta = *fpTheta;
    if (step.size() != n || which.Size() != fNTheta || theta.size() < n)
        return Fail(kBadRequest);
    for (std::size_t i = 0; i < n; ++i)
        if (which.IsIn(static_cast<int>(i)))
            theta[i] += step[i];
    return true;
}

bool GLMMAccumStats::ComputeMaxStepLen(const std::vector<double>& direction, const AkBitSet& atBound,
                                       double& maxStep) {
    maxStep = kUnlimitedStep;
    const std::size_t n = static_cast<std::size_t>(std::max(fNTheta, 0));
    const std::vector<double>& theta = *fpTheta;
    if (direction.size() != n || atBound.Size() != fNTheta || fvConstrTypes.size() != n || theta.size() < n)
        return Fail(kBadRequest);
    const double tol = fSingularityTol;
    for (std::size_t i = 0; i < n; ++i) {
        if (atBound.IsIn(static_cast<int>(i)))
            continue;
        const double d = direction[i];
        double limit = kUnlimitedStep;
        switch (fvConstrTypes[i]) {
        case GLMMConst_800::CONSTR_CORRELATION:
            if (d < -tol)
                limit = (-1.0 - theta[i]) / d;
            else if (d > tol)
                limit = (1.0 - theta[i]) / d;
            break;
        case GLMMConst_800::CONSTR_SUM_WITH_PREVIOUS:
            if (i > 0) {
                const double c = d + direction[i - 1];
                if (c < -tol)
                    limit = -(theta[i] + theta[i - 1]) / c;
            }
            break;
        case GLMMConst_800::CONSTR_NONNEGATIVE:
            if (d < -tol)
                limit = -theta[i] / d;
            break;
        default:
            break;
        }
        maxStep = std::min(maxStep, limit);
    }
    return true;
}

void GLMMAccumStats::AdjustEstParamsInZone() {
    std::vector<double>& theta = *fpTheta;
    const std::size_t n = std::min({static_cast<std::size_t>(std::max(fNTheta, 0)), theta.size(),
                                    fvParamTypes.size(), fvConstrTypes.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const bool isG = static_cast<int>(i) < fNGParams;
        double& t = theta[i];
        switch (fvParamTypes[i]) {
        case GLMMConst_800::PARAM_CORRELATION: {
            const double limit = isG ? 1.0 : kRCorrelationLimit;
            t = std::min(std::max(t, -limit), limit);
            break;
        }
        case GLMMConst_800::PARAM_VARIANCE: {
            const double least = isG ? 0.0 : kRLowerMargin;
            if (t < least)
                t = least;
            break;
        }
        case GLMMConst_800::PARAM_GENERAL:
            if (fvConstrTypes[i] == GLMMConst_800::CONSTR_SUM_WITH_PREVIOUS && i > 0) {
                const double least = isG ? 0.0 : kRLowerMargin;
                if (t + theta[i - 1] < least)
                    t = least - theta[i - 1];
            }
            break;
        default:
            break;
        }
    }
}

void GLMMAccumStats::CheckParamBound(AkBitSet& free) const {
    const int nTheta = std::max(fNTheta, 0);
    free.Resize(nTheta, true);
    const std::vector<double>& theta = *fpTheta;
    const std::size_t n = std::min({static_cast<std::size_t>(nTheta), theta.size(), fvParamTypes.size(),
                                    fvConstrTypes.size()});
    for (std::size_t i = 0; i < n; ++i) {
        const double t = theta[i];
        bool onBound = false;
        switch (fvParamTypes[i]) {
        case GLMMConst_800::PARAM_VARIANCE:
            onBound = t < kBoundAbsoluteTol;
            break;
        case GLMMConst_800::PARAM_CORRELATION:
            onBound = std::fabs(t - 1.0) < kBoundAbsoluteTol || std::fabs(t + 1.0) < kBoundAbsoluteTol;
            break;
        case GLMMConst_800::PARAM_GENERAL:
            onBound = fvConstrTypes[i] == GLMMConst_800::CONSTR_SUM_WITH_PREVIOUS && i > 0 &&
                      std::fabs(t + theta[i - 1]) < kBoundAbsoluteTol;
            break;
        default:
            break;
        }
        if (onBound)
            free.Set(static_cast<int>(i), false);
    }
}

bool GLMMAccumStats::ComputeHessInv() {
    // Thetas on a bound carry no information the optimizer could use: their rows and columns are
    // removed before the inverse, so that they come out redundant with zero variance.
    AkBitSet free;
    CheckParamBound(free);
    if (!fHessian.ZeroOutRedundant(free))
        return false;
    std::vector<double> reference;
    fHessian.GetNCheckDiagonal(reference, fSingularityTol, 1.0);
    fRedundancy4Hess.Resize(fHessian.GetNRows(), false);
    const int rank = fHessian.CholInverse(reference, fSingularityTol, fHessianInv, fRedundancy4Hess);
    return rank >= 0;
}

bool GLMMAccumStats::SetHessian(const AkSymMatrix& hessian) {
    if (hessian.GetNRows() != fNTheta)
        return false;
    fHessian = hessian;
    return fHessian.GetNRows() == fNTheta;
}

int GLMMAccumStats::GetNumOfConstr() const {
    return static_cast<int>(fvConstrList.size());
}

bool GLMMAccumStats::GetConstrCoeffs(int index, std::vector<double>& coeffs, double& rhs) const {
    const std::size_t n = static_cast<std::size_t>(std::max(fNTheta, 0));
    if (coeffs.size() != n)
        coeffs.resize(n);
    std::fill(coeffs.begin(), coeffs.end(), 0.0);
    const int nConstr = GetNumOfConstr();
    if (index < 0 || index >= nConstr)
        return false;
    const int i = fvConstrList[static_cast<std::size_t>(index)];
    if (i < 0 || static_cast<std::size_t>(i) >= n || static_cast<std::size_t>(i) >= fvConstrTypes.size())
        return false;
    const std::size_t at = static_cast<std::size_t>(i);
    const GLMMConst_800::ConstrType4CovParams type = fvConstrTypes[at];
    switch (type) {
    case GLMMConst_800::CONSTR_NONNEGATIVE:
        coeffs[at] = 1.0;
        rhs = 0.0;
        break;
    case GLMMConst_800::CONSTR_SUM_WITH_PREVIOUS:
        if (i < 1)
            return false;
        coeffs[at - 1] = 1.0;
        coeffs[at] = 1.0;
        rhs = 0.0;
        break;
    case GLMMConst_800::CONSTR_CORRELATION: {
        // A correlation has two constraints in a row: theta >= -1, then theta <= 1.
        const bool upper = index > 0 && fvConstrList[static_cast<std::size_t>(index - 1)] == i;
        coeffs[at] = upper ? -1.0 : 1.0;
        rhs = 1.0;
        break;
    }
    default:
        return false;
    }
    // R parameters are kept strictly inside their bounds. The test compares the theta index with
    // the number of constraints, not with nTheta: an R parameter whose index reaches the
    // constraint count keeps the bound itself.
    if (i >= fNGParams && i < nConstr)
        rhs = type == GLMMConst_800::CONSTR_CORRELATION ? kRCorrelationLimit : -kRLowerMargin;
    return true;
}

} // namespace AkGLMM_800

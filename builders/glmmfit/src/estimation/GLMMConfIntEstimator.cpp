// Wald confidence intervals of the covariance parameters and of the fixed estimates.

#include "glmmfit/estimation/GLMMConfIntEstimator.h"

#include "glmmfit/design/GLMMCovarManager.h"
#include "glmmfit/estimation/GLMMAccumStats.h"
#include "glmmfit/settings/GLMMSettings.h"
#include "glmmfit/settings/GLMMStatus.h"
#include "statbase/core/AkMV.h"
#include "statbase/core/AkPower.h"
#include "statbase/dist/AkDistFun.h"

#include <cmath>

namespace AkGLMM_800 {

using AkCommon_820::AkMV;
using AkCommon_820::AkStatus;
using ReVero_820::AkDistFun;
using ReVero_820::AkPower;
using ReVero_820::AkSymMatrix;

namespace {

// exp(x) with the library's guard: 0 on underflow, missing on overflow.
double GuardedExp(double x) {
    double out = 0.0;
    AkPower::Exponent(x, out);
    return out;
}

} // namespace

// Stores the pointers without checking them; ComputeCI reads through them later, so the objects
// must still exist then. Null is answered there with an error.
GLMMConfIntEstimator::GLMMConfIntEstimator(const GLMMAccumStats* stats, const GLMMCovar_800::GLMMCovarManager* manager,
                                           const GLMMSettings* settings, const std::vector<double>* thetas)
    : fpAccumStats(stats), fpCovarManager(manager), fpSettings(settings), fpThetas(thetas) {}

// Collects the inputs from the stored objects and leaves the arithmetic to DoComputeCI, which
// works on its arguments alone.
AkStatus GLMMConfIntEstimator::ComputeCI(std::vector<std::pair<double, double>>& intervals,
                                         std::vector<double>& stdErrors) const {
    if (fpAccumStats == nullptr || fpCovarManager == nullptr || fpSettings == nullptr || fpThetas == nullptr)
        return GLMMStatus::Error(GLMMStatus::kInternalError);
    AkSymMatrix hessian;
    fpAccumStats->GetHessian(hessian);
    return DoComputeCI(*fpThetas, fpCovarManager->GetThetaDescriptors(), hessian, fpSettings->GetConfidenceLevel(),
                       fpSettings->GetTolerance(), intervals, stdErrors);
}

// Returns one interval and one standard error per theta, in the order of thetas. Each interval is
// built on a scale that suits the parameter's range and is then mapped back, so its limits stay
// inside that range.
AkStatus GLMMConfIntEstimator::DoComputeCI(const std::vector<double>& thetas,
                                           const std::vector<GLMMCovar_800::GLMMThetaDescriptor>& descriptors,
                                           const AkSymMatrix& hessian, double confidenceLevel, double tolerance,
                                           std::vector<std::pair<double, double>>& intervals,
                                           std::vector<double>& stdErrors) {
    // A model without covariance parameters is a success, and the output lists are not touched.
    if (thetas.empty())
        return AkStatus();
    // Two-sided quantile: a level of 0.95 gives the probability 0.975 and z of about 1.96.
    const double z = AkDistFun::IdfStdNorm(0.5 * confidenceLevel + 0.5);
    const std::size_t n = thetas.size();
    // Descriptors and Hessian rows are matched to thetas by position, so differing sizes would
    // pair a theta with the wrong type or variance.
    if (descriptors.size() != n || hessian.GetNRows() != static_cast<int>(n))
        return GLMMStatus::Error(GLMMStatus::kInternalError);

    // H is the Hessian of minus twice the log likelihood, so the covariance of the estimates is
    // (H / 2)^-1 = 2 H^-1. Thetas held on a bound have zero rows in H; the generalized inverse
    // gives them a zero variance. The inverse fails when it is refused or no pivot at all is
    // accepted: then nothing is known of any theta.
    std::vector<double> reference;
    hessian.GetNCheckDiagonal(reference, tolerance, 1.0);
    AkSymMatrix inverse;
    const int rank = hessian.CholInverse(reference, tolerance, inverse);
    intervals.clear();
    stdErrors.clear();
    // Each theta gets an interval of zero width at its estimate and a standard error of 0. The
    // result is a warning, so the lists are filled and usable by the caller.
    if (rank <= 0 || inverse.GetNRows() != static_cast<int>(n)) {
        for (double theta : thetas) {
            intervals.emplace_back(theta, theta);
            stdErrors.push_back(0.0);
        }
        return GLMMStatus::Warning(GLMMStatus::kSingularHessian);
    }

    for (std::size_t i = 0; i < n; ++i) {
        const double theta = thetas[i];
        const double c = inverse.GetElem(static_cast<int>(i), static_cast<int>(i));
        // The factor 2 belongs to the Hessian's scale: c = 0.02 gives sqrt(0.04) = 0.2. A diagonal
        // of zero or below yields 0 instead of the root of a negative number.
        const double s = c > 0.0 ? std::sqrt(2.0 * c) : 0.0;
        // These stay missing when theta lies on or outside the open range its transformation
        // needs; the standard error is still reported.
        double lower = AkMV::Missing();
        double upper = AkMV::Missing();
        switch (descriptors[i].paramType) {
        case GLMMConst_800::PARAM_GENERAL:
            lower = theta - z * s;
            upper = theta + z * s;
            break;
        case GLMMConst_800::PARAM_CORRELATION:
            // Fisher's z = atanh(theta) with the delta-method standard error s / (1 - theta^2).
            if (theta > -1.0 && theta < 1.0) {
                // With theta = 0.5, s = 0.1 and z = 1.96, w is about 0.549 and h about 0.261,
                // giving limits of about 0.28 and 0.67. They are not symmetric about theta, and
                // tanh keeps them within -1 and 1.
                const double w = 0.5 * (std::log(1.0 + theta) - std::log(1.0 - theta));
                const double h = s * z / (1.0 - theta * theta);
                lower = std::tanh(w - h);
                upper = std::tanh(w + h);
            }
            break;
        case GLMMConst_800::PARAM_VARIANCE:
            // log(theta) with the delta-method standard error s / theta.
            if (theta > 0.0) {
                // With theta = 4, s = 1 and z = 1.96, h is 0.49 and the limits are about 2.45 and
                // 6.53. The upper limit can overflow when h is large, hence its guarded exponent;
                // the lower one does not exceed theta.
                const double h = s * z / theta;
                lower = std::exp(std::log(theta) - h);
                upper = GuardedExp(std::log(theta) + h);
            }
            break;
        }
        intervals.emplace_back(lower, upper);
        stdErrors.push_back(s);
    }
    return AkStatus();
}

// Intervals of the fixed estimates use Student's t with the degrees of freedom of each estimate.
// The list dfs may be longer than the estimates, and its surplus is ignored; a shorter one is an
// error.
AkStatus GLMMConfIntEstimator::ComputeCI4Effects(const std::vector<double>& estimates,
                                                 const std::vector<double>& stdErrors,
                                                 const std::vector<double>& dfs,
                                                 std::vector<std::pair<double, double>>& intervals,
                                                 double confidenceLevel) {
    if (estimates.size() != stdErrors.size() || dfs.size() < estimates.size())
        return GLMMStatus::Error(GLMMStatus::kInternalError);
    const double p = 0.5 * confidenceLevel + 0.5;
    intervals.resize(estimates.size());
    for (std::size_t i = 0; i < estimates.size(); ++i) {
        // The quantile is taken afresh for each estimate, as the degrees of freedom may differ: at
        // p = 0.975, 10 degrees give about 2.23 and a very large number about 1.96.
        const double t = AkDistFun::IdfT(p, dfs[i]);
        intervals[i] = ComputeConfidenceIntervals(estimates[i], t, stdErrors[i]);
    }
    return AkStatus();
}

std::pair<double, double> GLMMConfIntEstimator::ComputeConfidenceIntervals(double estimate, double quantile,
                                                                           double stdError) {
    // One missing input makes both limits missing, so a missing value does not enter the
    // arithmetic.
    if (AkMV::IsMissing(estimate) || AkMV::IsMissing(quantile) || AkMV::IsMissing(stdError))
        return {AkMV::Missing(), AkMV::Missing()};
    return {estimate - quantile * stdError, estimate + quantile * stdError};
}

} // namespace AkGLMM_800

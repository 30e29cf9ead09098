#ifndef GLMMFIT_GLMMCONFINTESTIMATOR_H
#define GLMMFIT_GLMMCONFINTESTIMATOR_H

#include "glmmfit/design/GLMMThetaDescriptor.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <utility>
#include <vector>

namespace GLMMCovar_800 {
class GLMMCovarManager;
}

namespace AkGLMM_800 {

class GLMMAccumStats;
class GLMMSettings;

/// Wald confidence intervals of a mixed-model fit. Covariance parameters (thetas) get their
/// standard error sqrt(2 diag H^-1) from the Hessian H of minus twice the log likelihood and an
/// interval on the scale their kind calls for: the log scale for variances, Fisher's z for
/// correlations, the plain scale for general parameters. Fixed estimates get t intervals.
/// Holds four references it does not own; they must outlive it.
class GLMMConfIntEstimator {
public:
    GLMMConfIntEstimator(const GLMMAccumStats* stats, const GLMMCovar_800::GLMMCovarManager* manager,
                         const GLMMSettings* settings, const std::vector<double>* thetas);
    ~GLMMConfIntEstimator() = default;

    /// Intervals and standard errors of all thetas from the manager's descriptors, the
    /// statistics' Hessian and the settings' confidence level and singularity tolerance (see
    /// DoComputeCI). OK and the outputs untouched when there are no thetas.
    AkCommon_820::AkStatus ComputeCI(std::vector<std::pair<double, double>>& intervals,
                                     std::vector<double>& stdErrors) const;
    /// The work of ComputeCI on given inputs. Error 230055 when thetas, descriptors and the
    /// Hessian differ in size (outputs untouched); warning 230038 when the Hessian cannot be
    /// inverted (no pivot accepted), every interval then (theta, theta) and every standard error
    /// 0. A theta whose pivot is refused gets standard error 0. Bounds a
    /// parameter's scale cannot hold (a variance not above 0, a correlation not inside (-1, 1))
    /// stay missing.
    static AkCommon_820::AkStatus DoComputeCI(const std::vector<double>& thetas,
                                              const std::vector<GLMMCovar_800::GLMMThetaDescriptor>& descriptors,
                                              const ReVero_820::AkSymMatrix& hessian, double confidenceLevel,
                                              double tolerance, std::vector<std::pair<double, double>>& intervals,
                                              std::vector<double>& stdErrors);
    /// t intervals of fixed estimates, the quantile of each with its own df. Error 230055 when
    /// estimates and standard errors differ in length or dfs is shorter (output untouched); a
    /// missing input gives a missing interval.
    static AkCommon_820::AkStatus ComputeCI4Effects(const std::vector<double>& estimates,
                                                    const std::vector<double>& stdErrors,
                                                    const std::vector<double>& dfs,
                                                    std::vector<std::pair<double, double>>& intervals,
                                                    double confidenceLevel);
    /// (estimate - quantile stdError, estimate + quantile stdError); both missing when an input
    /// is missing.
    static std::pair<double, double> ComputeConfidenceIntervals(double estimate, double quantile, double stdError);

private:
    const GLMMAccumStats* fpAccumStats;
    const GLMMCovar_800::GLMMCovarManager* fpCovarManager;
    const GLMMSettings* fpSettings;
    const std::vector<double>* fpThetas;
};

} // namespace AkGLMM_800

#endif

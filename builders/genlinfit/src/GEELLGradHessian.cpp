/*
 * Evaluates the GEE gradient and Hessian at given parameters, with the scale read from the
 * optimizer at construction. Each evaluation rebuilds the working correlation at those parameters
 * and then hands it to the statistics factory, so fWorkCorr follows the latest call. The other
 * hooks return a default status and change nothing.
 */
#include "genlinfit/GEELLGradHessian.h"

#include "genlinfit/GZLStatus.h"

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkStatus;
using ReVero_820::AkSymMatrix;

// With no parameters the estimable count is 0 without a lookup, since the range would otherwise
// run from 0 to -1.
GEELLGradHessian::GEELLGradHessian(GEEOptimizer* optimizer)
    : fSettings(optimizer->GetGEEDesignMatrix().GetSettings()),
      fpOptimizer(optimizer),
      fStatFactory(optimizer->GetGEEDesignMatrix()),
      fScale(optimizer->GetScale()),
      fDistParam(0.0),
      fpWorkCorrelation(CreateWorkCorrelation(fSettings, optimizer->GetGEEDesignMatrix())),
      fNEstimable(optimizer->GetNParameters() > 0
                      ? optimizer->GetRedundancyInfo(true).InRange(0, optimizer->GetNParameters() - 1)
                      : 0),
      fNBadRecords(0),
      fbRTransformed(false) {}

GEELLGradHessian::~GEELLGradHessian() = default;

AkStatus GEELLGradHessian::ComputeLLGradHessian(const std::vector<double>& params, double, double, double&,
                                                std::vector<double>& gradient, AkSymMatrix& hessian, bool) {
    const int n = static_cast<int>(params.size());
    if (static_cast<int>(gradient.size()) != n || hessian.GetNRows() != n)
        return GZLStatus::Error(GZLStatus::kInternalError);
    AkStatus status = fpWorkCorrelation->ComputeCorrMatrix(params, static_cast<double>(fNEstimable), fWorkCorr);
    if (status.IsOK()) {
        status = fStatFactory.Compute(params, fWorkCorr, fScale, fbRTransformed);
        fNBadRecords = fStatFactory.GetNBadRecords();
    }
    // A status that is not OK leaves the caller's gradient and hessian untouched. On success the
    // gradient keeps the factory's sign and only the Hessian is negated.
    if (status.IsOK()) {
        gradient = fStatFactory.GetGradientVector();
        hessian = fStatFactory.GetHessianMatrix();
        hessian.ChangeSign();
    }
    return status;
}

AkStatus GEELLGradHessian::CheckForCSOrQCS(const std::vector<double>&, int, bool, GZLConst_800::StoppingCriteria&) {
    return AkStatus();
}

AkStatus GEELLGradHessian::ComputeScale(const std::vector<double>&) {
    return AkStatus();
}

AkStatus GEELLGradHessian::ComputeHInvByGrad() {
    return AkStatus();
}

AkStatus GEELLGradHessian::UpdateParameters(std::vector<double>&, double&, double&, double) {
    return AkStatus();
}

} // namespace GZLM_NAMESPACE_800

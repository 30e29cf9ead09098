#ifndef MINIMIZER_IAKOPTIMIZER_H
#define MINIMIZER_IAKOPTIMIZER_H

#include "minimizer/AkOptimConst.h"
#include "statbase/matrix/AkBitSet.h"
#include "statbase/protocol/AkQueryCancel.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"
#include "statbase/core/AkWarnings.h"
#include "statbase/protocol/ProgressListener.h"

#include <vector>

namespace ReVero_820 {

// The optimizer as its user sees it; created by AkOptimFactory::OptimFactory and deleted by the
// caller.
class IAkOptimizer {
public:
    virtual ~IAkOptimizer() = default;

    virtual AkConst::AkConstrType GetConstrType() const = 0;
    virtual void SetProgressListener(AkCommon_820::ProgressListener* listener) = 0;
    virtual void SetCancelPtr(AkCommon_820::AkQueryCancel* cancel) = 0;
    virtual bool SetInitEstimates(const std::vector<double>& values) = 0;
    virtual AkCommon_820::AkStatus Estimate() = 0;
    virtual const std::vector<double>& GetEstimates() const = 0;
    virtual double GetLoglikelihood() const = 0;
    virtual const std::vector<double>& GetGradient() const = 0;
    virtual const AkSymMatrix* GetHessian() const = 0;
    virtual const AkSymMatrix* GetHessianInverse() const = 0;
    virtual const AkBitSet& GetRedundancyIndicators() const = 0;
    virtual const std::vector<AkConst::AkConvergenceCriteria>& GetStoppingCriteria() const = 0;
    virtual AkCommon_820::AkStatus GetStatus() const = 0;
    virtual const AkCommon_820::AkWarnings& GetWarnings() const = 0;
    virtual int GetNIterations() const = 0;
    virtual bool DidHessianStayNotPD() const = 0;
    virtual void SetValues4OptimTechTrans(double objective, double previousObjective,
                                          const std::vector<double>& gradient,
                                          const std::vector<double>& previousGradient,
                                          const std::vector<double>& previousEstimates,
                                          const AkSymMatrix& hessianInverse, int iterations) = 0;
    virtual void GetValues4OptimTechTrans(double& previousObjective, std::vector<double>& previousGradient,
                                          std::vector<double>& previousEstimates) const = 0;
    virtual void Display() const = 0;
};

} // namespace ReVero_820

#endif

/*
 * Decides whether a likelihood-ratio test takes the F form and supplies its second degrees of
 * freedom and a log-likelihood at a chosen scale. The functions keep no state, and a missing value
 * marks a result that does not apply or could not be computed.
 */
#include "GZLLRTestCommon.h"

#include "genlinfit/GZLStatFactory.h"
#include "statbase/core/AkConst.h"
#include "statbase/core/AkMV.h"

#include <algorithm>
#include <vector>

namespace GZLM_NAMESPACE_800 {

using AkCommon_820::AkMV;

namespace GZLLRTestCommon {

bool IsFForm(const GZLSettings& settings) {
    const GZLConst_800::ScaleMethod m = settings.GetScaleType();
    return m == GZLConst_800::SCALE_DEVIANCE || m == GZLConst_800::SCALE_PEARSON;
}

double ComputeDF2(const GZLSettings& settings, const GZLDesignMatrix& dm, int nParams) {
    if (!IsFForm(settings))
        return AkMV::Missing();
    const AkConst::DistType dist = settings.GetDistType();
    // For example, 100 data rows, 3 categories and 5 parameters give 100 * 2 - 5 = 195.
    if (dist == AkConst::DIST_ORDINAL_MULTINOMIAL || dist == AkConst::DIST_NOMINAL_MULTINOMIAL)
        return static_cast<double>(dm.GetNumOfRowsForDP()) * (settings.GetDependentSize() - 1) - nParams;
    const double n = settings.IsSingleDependentForBinomial() ? static_cast<double>(dm.GetNumOfRowsForDP())
                                                             : dm.GetNumOfCases();
    double df2 = n - nParams;
    if (dist == AkConst::DIST_NEGATIVE_BINOMIAL && settings.GetDistParamType() == GZLConst_800::DIST_PARAM_MLE)
        df2 -= 1.0;
    return df2;
}

double KernelLogLikelihoodAt(GZLOptimizerForGZLM& optimizer, double phi) {
    GZLDesignMatrix& dm = optimizer.GetDM();
    std::vector<double> beta = optimizer.GetParameters(true);
    // The vector must match the design's current size: extra estimates are cut off, and added
    // places get 0, so they contribute nothing to the linear predictor.
    beta.resize(static_cast<std::size_t>(std::max(0, dm.GetParamSize())), 0.0);
    GZLStatFactory pass(dm);
    if (dm.GetSettings().GetDistType() == AkConst::DIST_NEGATIVE_BINOMIAL)
        pass.SetParam(optimizer.GetDistParam());
    if (pass.Compute(beta, phi, true, true, true).IsError())
        return AkMV::Missing();
    return pass.GetLogLikeValue();
}

} // namespace GZLLRTestCommon

} // namespace GZLM_NAMESPACE_800

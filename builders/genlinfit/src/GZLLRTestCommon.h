#ifndef GENLINFIT_SRC_GZLLRTESTCOMMON_H
#define GENLINFIT_SRC_GZLLRTESTCOMMON_H

#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLOptimizerForGZLM.h"
#include "genlinfit/GZLSettings.h"

namespace GZLM_NAMESPACE_800 {

// What the Type I and Type III likelihood-ratio tests share.
namespace GZLLRTestCommon {

// The F form: the scale comes from the deviance or the Pearson chi-square.
bool IsFForm(const GZLSettings& settings);

// The second degrees of freedom of the F form (missing otherwise) for a fitted model with
// nParams non-redundant parameters: the cases (the data rows of a binomial target given as one
// variable) less nParams, less 1 more for a negative binomial k by maximum likelihood; for the
// multinomial models the data rows times (categories - 1) less nParams.
double ComputeDF2(const GZLSettings& settings, const GZLDesignMatrix& dm, int nParams);

// The kernel log-likelihood of the optimizer's estimates at scale phi, in one pass over its
// design matrix at the design's current parameter size; missing when the pass fails.
double KernelLogLikelihoodAt(GZLOptimizerForGZLM& optimizer, double phi);

} // namespace GZLLRTestCommon
} // namespace GZLM_NAMESPACE_800

#endif

#ifndef GENLINFIT_SRC_GZLALGORITHMPARTS_H
#define GENLINFIT_SRC_GZLALGORITHMPARTS_H

// Steps that the GZLM and GEE algorithms share: the effect layout and the parameter list made
// after the first data pass, and the marginal-means step of a build.

#include "genlinfit/GZLCancelInfo.h"
#include "genlinfit/GZLDesignMatrix.h"
#include "genlinfit/GZLMarginals.h"
#include "genlinfit/GZLScore.h"
#include "genlinfit/GZLSettings.h"
#include "genlinfit/IGZLAlgorithm.h"
#include "lsqcore/AkRegrParameter.h"
#include "statbase/core/AkStatus.h"
#include "statbase/matrix/AkSymMatrix.h"

#include <memory>
#include <vector>

namespace GZLM_NAMESPACE_800 {

class GZLOutputStats;

// One record per design-matrix effect: its index, first column, column count and the level
// combinations of its columns.
void FillEffectInfo(const GZLDesignMatrix& dm, std::vector<GZLEffectInfo>& info);

// The thresholds of an ordinal target: one parameter per observed category but the highest
// observed one, which are also the dependent categories (every observed one). Error 130094
// without target counts.
AkCommon_820::AkStatus AddThresholdParameters(const GZLDesignMatrix& dm,
                                              std::vector<ReVero_820::AkRegrParameter>& parameters,
                                              std::vector<int>& dependCategories);

// The parameters of the settings' model effects, in effect and column order, appended to
// `parameters` and, when given, to `templ` as well. `p` carries the target category of the
// block being made.
void AddEffectParameters(const GZLSettings& settings, const GZLDesignMatrix& dm,
                         const std::vector<GZLEffectInfo>& effectInfo, ReVero_820::AkRegrParameter& p,
                         std::vector<ReVero_820::AkRegrParameter>& parameters,
                         std::vector<ReVero_820::AkRegrParameter>* templ);

// The marginal-means step of a build on a fresh marginal-means object of `algorithm`: the means,
// then (with the algorithm's output statistics) their tests over `covariance`. Each result goes
// to `warnings` as a step result; answers the output statistics, null when they could not be
// made (the tests then do not run).
GZLOutputStats* RunMarginalMeans(GZLMarginals& marginals, IGZLAlgorithm& algorithm,
                                 const ReVero_820::AkSymMatrix* covariance,
                                 std::vector<AkCommon_820::AkStatus>& warnings);

// The compare-level combinations of request `spec` into `buffer`, from `marginals` or, when there
// are none yet, from marginal means made on demand over `design`; null without a design or when
// they cannot be formed.
const std::vector<std::vector<int>>* PairwiseCombinations(std::unique_ptr<GZLMarginals>& marginals,
                                                          const GZLSettings& settings,
                                                          const IGZLAlgorithm& algorithm,
                                                          const GZLDesignMatrix* design, GZLCancelInfo& cancelInfo,
                                                          int spec, std::vector<std::vector<int>>& buffer);

// The requested score types to the scorer (null keeps the previous ones). Error 130047 when the
// scorer cannot give them, also stored in `status` unless that holds an error; OK otherwise.
AkCommon_820::AkStatus ApplyScoreTypes(GZLScore& scorer, const long* scoreTypes, AkCommon_820::AkStatus& status);

// The dump of the effect layout: "Effect info:", then per effect its number under `numberLabel`,
// index, start, number of values and, after `combinationsLabel`, one line per level combination.
void DisplayEffectInfo(const std::vector<GZLEffectInfo>& info, const char* numberLabel,
                       const char* combinationsLabel);

} // namespace GZLM_NAMESPACE_800

#endif
